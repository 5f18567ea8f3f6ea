#!/usr/bin/env python3
"""A player's week in a real browser (headless Chromium through chromedriver).

A new pool with confidence ratings; Pat logs in, picks the whole first week by tapping, changes a
rating, gives the Monday night total and saves. The stored sheet must equal what the program's
own save of the same entries stores (gavctl sheet save, into a second pool made the same way).
Then the manager locks the week with gavctl, and the page, loaded before the lock, refuses the
late save with the program's message; Pat's requests for the manager's lock page and lock are
refused (403) and the week stays as it was. The manager enters spreads (answering the page's
question), corrects the locked week and sees its ranking; Pat then opens the All Picks grid and the
results through the header's links and downloads the All Picks report as a PDF file; the manager
unlocks the week, adds a player and sets Pat's password; the spreads and correction pages of a
16-game week of the current season follow.

usage: web_e2e.py GAVCTL GAVWEB [SCREENSHOT_DIR]
With SCREENSHOT_DIR, every page is photographed at 390x844 and 1280x800 into it.
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions as EC
from selenium.webdriver.support.ui import Select, WebDriverWait

GAVCTL, GAVWEB = sys.argv[1], sys.argv[2]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
WEEK = 5  # "Week 1"
LOCKED = "This week has been locked.  It is too late to save picks."
MANAGER_PW, PAT_PW = "boss", "pat"


def gavctl(pool, *args, password=None, new_password=None, as_player=None):
    env = dict(os.environ)
    if password is not None:
        env["GAV_PASSWORD"] = password
    if new_password is not None:
        env["GAV_NEW_PASSWORD"] = new_password
    cmd = [GAVCTL, "--pool", pool] + (["--as", str(as_player)] if as_player else []) + list(args)
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise SystemExit(f"{' '.join(cmd)} failed: {done.stderr}")
    return done.stdout


def make_pool(folder):
    gavctl(folder, "init")
    gavctl(folder, "player", "add", "--first", "Mary", "--last", "Manager", "--manager",
           new_password=MANAGER_PW)
    ratings = ",".join(str(i) for i in range(1, 16))
    gavctl(folder, "rules", "set", "ConRating=true", f"CRatings={ratings}",
           password=MANAGER_PW, as_player=1)
    pat = int(gavctl(folder, "player", "add", "--first", "Pat", "--last", "Player",
                     password=MANAGER_PW, as_player=1, new_password=PAT_PW).strip())
    return pat


def week(folder, week_id=WEEK, **login):
    return json.loads(gavctl(folder, "show", "week", str(week_id), **login))


def sheet_of(folder, player):
    # As the player himself: before the lock nobody else may see his picks.
    for s in week(folder, password=PAT_PW, as_player=player)["Sheets"]:
        if s["PlayerId"] == player:
            return {k: v for k, v in s.items() if k in ("Picks", "CRatings", "TieBreakerPoints",
                                                       "TouchedBase", "QuikPik")}
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def check(cond, what):
    if not cond:
        raise SystemExit("FAIL: " + what)
    print("ok:", what)


class Shots:
    def __init__(self, driver):
        self.d = driver

    def take(self, name, bottom=False):
        """The page as a person sees it at each size: its top, or its end when bottom."""
        if not SHOTS:
            return
        for w, h in ((390, 844), (1280, 800)):
            self.d.set_window_size(w, h)
            # The window's outer size is not its viewport: make the viewport w x h.
            inner = self.d.execute_script("return [window.innerWidth, window.innerHeight]")
            self.d.set_window_size(w + (w - inner[0]), h + (h - inner[1]))
            self.d.execute_script("window.scrollTo(0, arguments[0] ? document.body.scrollHeight : 0)",
                                  bottom)
            time.sleep(0.3)
            self.d.save_screenshot(os.path.join(SHOTS, f"web-{name}-{w}x{h}.png"))
        self.d.set_window_size(390, 844)


def main():
    tmp = tempfile.mkdtemp(prefix="gav-e2e-")
    # A settings folder of its own: no gav.ini of the machine's user chooses another pool.
    os.environ["XDG_CONFIG_HOME"] = os.path.join(tmp, "config")
    web_pool, desk_pool = os.path.join(tmp, "web"), os.path.join(tmp, "desk")
    pat = make_pool(web_pool)
    desk_pat = make_pool(desk_pool)  # the same pool again (its player ids are its own)
    games = week(web_pool)["Games"]
    port = free_port()
    server = subprocess.Popen([GAVWEB, "--pool", web_pool, "--listen", f"127.0.0.1:{port}"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    base = f"http://127.0.0.1:{port}"
    try:
        server.stdout.readline()  # "GAV 96 serves ... at ..."
        opts = webdriver.ChromeOptions()
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=390,844", "--force-device-scale-factor=1"):
            opts.add_argument(a)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        # The page's parts are replaced after each command: an element may go stale mid-check.
        wait = WebDriverWait(driver, 30, ignored_exceptions=(StaleElementReferenceException,))
        shots = Shots(driver)
        try:
            run(driver, wait, shots, base, web_pool, (desk_pool, desk_pat), pat, games)
            sixteen_games(driver, wait, shots, tmp)
        except Exception:
            print("The page when it failed:\n" + driver.page_source[-4000:])
            raise
        finally:
            driver.quit()
    finally:
        server.terminate()
        server.wait(timeout=30)
    shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")


def pressed(driver, g, side):
    return driver.find_element(By.ID, f"g{g}{side}").get_attribute("aria-pressed") == "true"


def tap(driver, wait, g, side):
    button = driver.find_element(By.ID, f"g{g}{side}")
    before = button.get_attribute("aria-pressed")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", button)
    button.click()
    wait.until(lambda d: d.find_element(By.ID, f"g{g}{side}").get_attribute("aria-pressed") != before)


def click(driver, css):
    element = driver.find_element(By.CSS_SELECTOR, css)
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
    element.click()


def run(driver, wait, shots, base, web_pool, desk, pat, games):
    desk_pool, desk_pat = desk
    driver.get(base + "/")
    wait.until(EC.presence_of_element_located((By.ID, "player")))
    shots.take("login")
    Select(driver.find_element(By.ID, "player")).select_by_visible_text("Player,Pat")
    driver.find_element(By.ID, "password").send_keys("wrong")
    driver.find_element(By.CSS_SELECTOR, "form.login button").click()
    wait.until(EC.text_to_be_present_in_element((By.ID, "notices"), "Invalid Password. Try Again."))
    shots.take("login-refused")
    Select(driver.find_element(By.ID, "player")).select_by_visible_text("Player,Pat")
    driver.find_element(By.ID, "password").send_keys(PAT_PW)
    driver.find_element(By.CSS_SELECTOR, "form.login button").click()
    wait.until(EC.presence_of_element_located((By.ID, "sheet")))
    driver.get(f"{base}/sheet?week={WEEK}")
    wait.until(EC.presence_of_element_located((By.ID, "sheet")))
    shots.take("sheet-empty")

    # Pick every game by tapping: home in odd games, away in even ones; game 1 tapped twice
    # more (unpicked, then picked again).
    ids = [g["GameId"] for g in games]
    sides = {g: ("home" if g % 2 else "away") for g in ids}
    for g in ids:
        tap(driver, wait, g, sides[g])
    check(all(pressed(driver, g, sides[g]) for g in ids), "every game picked by tapping")
    tap(driver, wait, ids[0], sides[ids[0]])
    check(not pressed(driver, ids[0], sides[ids[0]]), "a second tap unpicks")
    tap(driver, wait, ids[0], sides[ids[0]])
    # Ratings came with the picks (game 1 last now); give game 2 rating 1 by typing, as in the
    # window's box: the game that had 1 moves up.
    box = driver.find_element(By.ID, f"rate{ids[1]}")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", box)
    box.click()
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys("1")
    box.send_keys(Keys.TAB)  # leaving the box
    # The server's answer carries the ratings it checked in hidden fields.
    wait.until(lambda d: d.find_element(By.NAME, f"r{ids[1]}").get_attribute("value") == "1")
    ratings = {int(k): v for k, v in driver.execute_script(
        "const r = {}; document.querySelectorAll('input[id^=rate]').forEach("
        "(b) => { r[b.id.slice(4)] = b.value; }); return r;").items()}
    check(sorted(int(r) for r in ratings.values()) == list(range(1, len(ids) + 1)),
          "the ratings are 1 to the number of games, each once")
    tie = driver.find_element(By.ID, "tie")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", tie)
    tie.click()
    tie.send_keys(Keys.CONTROL, "a")
    tie.send_keys("37")
    shots.take("sheet-picked", bottom=True)
    click(driver, "button[value=save]")
    wait.until(EC.text_to_be_present_in_element((By.ID, "notices"), "Your sheet has been saved."))
    shots.take("sheet-saved")
    stored = sheet_of(web_pool, pat)
    check(stored is not None, "the sheet is stored")

    # The program's own save of the same entries, into the twin pool.
    team = {g["GameId"]: (g["HomeId"] if sides[g["GameId"]] == "home" else g["AwayId"])
            for g in games}
    gavctl(desk_pool, "sheet", "save", "--week", str(WEEK), "--player", str(desk_pat), "--picks",
           ",".join(f"{g}:{team[g]}" for g in ids), "--ratings",
           ",".join(f"{g}:{ratings[g]}" for g in ids), "--tiebreaker", "37", "--yes",
           password=PAT_PW, as_player=desk_pat)
    check(stored == sheet_of(desk_pool, desk_pat),
          f"the stored sheet equals the program's save: {stored}")

    # A question on the page: erase two picks and save.
    tap(driver, wait, ids[2], sides[ids[2]])
    click(driver, "button[value=save]")
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "[role=alertdialog]")))
    check("All games have not been selected." in driver.find_element(By.ID, "question").text,
          "the save asks its question on the page")
    shots.take("sheet-question", bottom=True)
    click(driver, "button[value='answer:no']")
    wait.until(EC.invisibility_of_element_located((By.CSS_SELECTOR, "[role=alertdialog]")))
    check(sheet_of(web_pool, pat) == stored, "No keeps the stored sheet")
    tap(driver, wait, ids[2], sides[ids[2]])

    # Another player, with a long name, saves his sheet with gavctl: All Picks has two rows.
    finch = int(gavctl(web_pool, "player", "add", "--first", "Bartholomew Quincy",
                       "--last", "Finch-Worthington", password=MANAGER_PW, as_player=1,
                       new_password="finch").strip())
    gavctl(web_pool, "sheet", "save", "--week", str(WEEK), "--player", str(finch), "--picks",
           ",".join(f"{g['GameId']}:{g['AwayId']}" for g in games), "--ratings",
           ",".join(f"{g}:{i + 1}" for i, g in enumerate(reversed(ids))), "--tiebreaker", "44",
           "--yes", password="finch", as_player=finch)

    # The manager locks the week meanwhile; the page still shows the open week.
    gavctl(web_pool, "week", "lock", str(WEEK), "--yes", password=MANAGER_PW, as_player=1)
    click(driver, "button[value=save]")
    # The message's own text (two spaces after the full stop, as the window has it).
    wait.until(lambda d: LOCKED in d.execute_script(
        "return document.getElementById('notices').textContent"))
    check(driver.find_element(By.CSS_SELECTOR, "button[value=save]").get_attribute("disabled")
          is not None, "after the refusal the sheet is shown read-only")
    check("too late to save picks" in driver.find_element(By.CSS_SELECTOR, ".readonly").text,
          "the page says why")
    shots.take("sheet-locked")
    check(sheet_of(web_pool, pat) == stored, "the late save changed nothing")

    # A player asks for the manager's pages.
    status_before = week(web_pool, WEEK + 1)["WeekStatus"]
    csrf = driver.find_element(By.NAME, "csrf").get_attribute("value")
    status = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch('/manager/lock?week=%d', {method: 'POST', body: new URLSearchParams({csrf: '%s'})})"
        ".then(r => done(r.status));" % (WEEK + 1, csrf))
    check(status == 403, "a player's lock is refused with 403")
    check(week(web_pool, WEEK + 1)["WeekStatus"] == status_before, "and the week is as it was")
    driver.get(f"{base}/manager/lock?week={WEEK + 1}")
    check("Only a pool manager can lock a week." in driver.page_source,
          "a player's request for the lock page is refused")
    shots.take("refused")

    # The manager's lock page.
    driver.find_element(By.CSS_SELECTOR, "a[href='/']").click()
    driver.find_element(By.CSS_SELECTOR, "form.logout button").click()
    wait.until(EC.presence_of_element_located((By.ID, "player")))
    Select(driver.find_element(By.ID, "player")).select_by_visible_text("Manager,Mary")
    driver.find_element(By.ID, "password").send_keys(MANAGER_PW)
    driver.find_element(By.CSS_SELECTOR, "form.login button").click()
    wait.until(EC.presence_of_element_located((By.ID, "sheet")))
    driver.get(f"{base}/manager/lock?week={WEEK + 1}")
    check("Number of players for Week 2:" in driver.page_source, "the manager's lock page")
    shots.take("lock")

    # The views everybody has, reached through the header's links, for the locked week.
    driver.get(f"{base}/sheet?week={WEEK}")
    for link, name, text in (("Weekly ranking", "rank", "Weekly Rankings"),
                             ("Yearly ranking", "yearrank", "Year Ranking"),
                             ("Standings", "standings", "NFL Standings"),
                             ("Winners", "winners", "Yearly winners")):
        driver.find_element(By.LINK_TEXT, link).click()
        wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "main h1")))
        check(text in driver.find_element(By.CSS_SELECTOR, "main h1").text, f"the {name} page")
        shots.take(name)

    manager_week(driver, wait, shots, base, web_pool, pat)


def submit(driver, wait, css):
    """Presses a button of a plain form and waits for the next page."""
    old = driver.find_element(By.CSS_SELECTOR, "main")
    click(driver, css)
    wait.until(EC.staleness_of(old))


def manager_week(driver, wait, shots, base, web_pool, pat):
    """The manager's pages: spreads with their question, the correction of the locked week and
    its ranking, the unlock, a new player, a player's password."""
    gavctl(web_pool, "rules", "set", "Spread=true", password=MANAGER_PW, as_player=1)
    driver.get(f"{base}/manager/spreads?week={WEEK + 1}")
    wait.until(EC.presence_of_element_located((By.ID, "spreads")))
    box = driver.find_element(By.ID, "s1")
    box.send_keys("-3.5")
    shots.take("manager-spreads")
    submit(driver, wait, "#spreads button[value=save]")
    check("Not all spreads have been entered." in driver.find_element(By.ID, "question").text,
          "the spreads' question on the page")
    shots.take("manager-spreads-question", bottom=True)
    submit(driver, wait, "button[value='answer:yes']")
    check("The spreads have been saved." in driver.find_element(By.ID, "notices").text,
          "the spreads are saved")
    check(week(web_pool, WEEK + 1, password=MANAGER_PW, as_player=1)["Games"][0]["Spread"] == -3.5,
          "and stored")

    # The correction of the locked week: the home team wins every game, the total typed.
    driver.get(f"{base}/manager/correct?week={WEEK}")
    wait.until(EC.presence_of_element_located((By.ID, "correct")))
    games = week(web_pool, password=MANAGER_PW, as_player=1)["Games"]
    for g in games:
        radio = driver.find_element(By.CSS_SELECTOR, f"input[name=m{g['GameId']}][value=home]")
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", radio)
        radio.click()
    first = games[0]["GameId"]
    driver.find_element(By.ID, f"a{first}").send_keys("17")
    driver.find_element(By.ID, f"h{first}").send_keys("24")
    shots.take("manager-correct")
    total = driver.find_element(By.ID, "total")
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", total)
    total.send_keys("41")
    submit(driver, wait, "#correct button[value=correct]")
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "main h1")))
    check("Weekly Rankings" in driver.find_element(By.CSS_SELECTOR, "main h1").text,
          "the correction shows the week's ranking")
    check(week(web_pool, password=MANAGER_PW, as_player=1)["WeekStatus"] == 4,
          "the week is finished")
    shots.take("manager-corrected-rank")
    player_views(driver, wait, shots, base, web_pool, len(games))

    driver.get(f"{base}/manager/unlock?week={WEEK}")
    wait.until(EC.presence_of_element_located((By.ID, "unlock")))
    shots.take("manager-unlock")
    submit(driver, wait, "#unlock button")
    check("The week has been unlocked." in driver.find_element(By.ID, "notices").text,
          "the week is unlocked")
    shots.take("manager-unlocked")

    driver.find_element(By.LINK_TEXT, "Players").click()
    wait.until(EC.presence_of_element_located((By.ID, "player")))
    for field, text in (("first", "Bartholomew Quentin"), ("last", "Featherstonehaugh"),
                        ("password", "new1"), ("verify", "new1"), ("phone", "555-0199")):
        driver.find_element(By.ID, field).send_keys(text)
    shots.take("manager-player")
    submit(driver, wait, "#player button[value=save]")
    check("has been added." in driver.find_element(By.ID, "notices").text, "a player is added")
    check("new1" not in driver.page_source, "the password is not sent back")
    shots.take("manager-player-added")
    submit(driver, wait, "button[value='answer:no']")

    driver.get(f"{base}/manager/password")
    wait.until(EC.presence_of_element_located((By.ID, "password-form")))
    Select(driver.find_element(By.ID, "player")).select_by_visible_text("Player,Pat")
    driver.find_element(By.ID, "password").send_keys("fresh")
    driver.find_element(By.ID, "verify").send_keys("fresh")
    submit(driver, wait, "#password-form button[value=save]")
    check("The password of Pat Player has been set." in
          driver.find_element(By.ID, "notices").text, "a player's password is set")
    shots.take("manager-password")
    week(web_pool, password="fresh", as_player=pat)  # Pat logs in with it


def log_in(driver, wait, name, password):
    """Logs out whoever is logged in and logs in as name ("Player,Pat")."""
    driver.find_element(By.CSS_SELECTOR, "form.logout button").click()
    wait.until(EC.presence_of_element_located((By.ID, "player")))
    Select(driver.find_element(By.ID, "player")).select_by_visible_text(name)
    driver.find_element(By.ID, "password").send_keys(password)
    driver.find_element(By.CSS_SELECTOR, "form.login button").click()
    wait.until(EC.presence_of_element_located((By.ID, "sheet")))


def player_views(driver, wait, shots, base, web_pool, n_games):
    """Pat's view of the corrected week: All Picks, the results, a report as PDF."""
    log_in(driver, wait, "Player,Pat", PAT_PW)
    driver.get(f"{base}/sheet?week={WEEK}")
    driver.find_element(By.LINK_TEXT, "All Picks").click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "table.allpicks")))
    mine = driver.find_element(By.CSS_SELECTOR, "table.allpicks tr.me")
    check(mine.find_element(By.TAG_NAME, "th").text == "Player,Pat", "All Picks shows Pat's row")
    marks = [c.text for c in mine.find_elements(By.TAG_NAME, "td")][:2 * n_games]
    check(len([m for m in marks if m]) == n_games, "one mark a game in Pat's row")
    shots.take("allpicks")
    driver.find_element(By.LINK_TEXT, "Results").click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "section.played")))
    check(len(driver.find_elements(By.CSS_SELECTOR, "section.played .club.won")) == n_games,
          "the results page shows the correction sheet's winners")
    check(len(driver.find_elements(By.CSS_SELECTOR, "section.played .correct")) > 0,
          "and Pat's right picks")
    shots.take("results")
    driver.find_element(By.LINK_TEXT, "Reports").click()
    wait.until(EC.presence_of_element_located((By.CSS_SELECTOR, "form.reports")))
    shots.take("reports")
    downloads = os.path.join(os.path.dirname(web_pool), "downloads")
    os.makedirs(downloads)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": downloads})
    Select(driver.find_element(By.ID, "kind")).select_by_value("allpicks")
    click(driver, "form.reports button[value=pdf]")
    pdf = os.path.join(downloads, "ALLPIX01.pdf")
    WebDriverWait(driver, 60).until(lambda d: os.path.exists(pdf))
    with open(pdf, "rb") as f:
        check(f.read(5) == b"%PDF-", "the All Picks report downloads as ALLPIX01.pdf")
    log_in(driver, wait, "Manager,Mary", MANAGER_PW)


def sixteen_games(driver, wait, shots, tmp):
    """A 16-game week of the current season's league: the spreads and the correction pages."""
    pool = os.path.join(tmp, "current")
    gavctl(pool, "init", "--season", "current")
    gavctl(pool, "player", "add", "--first", "Mary", "--last", "Manager", "--manager",
           new_password=MANAGER_PW)
    gavctl(pool, "rules", "set", "Spread=true", password=MANAGER_PW, as_player=1)
    w = next(i for i in range(1, 30)
             if week(pool, i, password=MANAGER_PW, as_player=1)["WeekName"] == "Week 1")
    home = ",".join(f"{g['GameId']}:{g['HomeId']}"
                    for g in week(pool, w + 1, password=MANAGER_PW, as_player=1)["Games"])
    gavctl(pool, "sheet", "save", "--week", str(w + 1), "--player", "1", "--picks", home,
           "--tiebreaker", "40", "--yes", password=MANAGER_PW, as_player=1)
    gavctl(pool, "week", "lock", str(w + 1), "--yes", password=MANAGER_PW, as_player=1)
    port = free_port()
    server = subprocess.Popen([GAVWEB, "--pool", pool, "--listen", f"127.0.0.1:{port}"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    base = f"http://127.0.0.1:{port}"
    try:
        server.stdout.readline()
        driver.delete_all_cookies()
        driver.get(base + "/login")
        wait.until(EC.presence_of_element_located((By.ID, "player")))
        Select(driver.find_element(By.ID, "player")).select_by_visible_text("Manager,Mary")
        driver.find_element(By.ID, "password").send_keys(MANAGER_PW)
        driver.find_element(By.CSS_SELECTOR, "form.login button").click()
        wait.until(EC.presence_of_element_located((By.ID, "sheet")))
        driver.get(f"{base}/manager/spreads?week={w}")
        wait.until(EC.presence_of_element_located((By.ID, "spreads")))
        check(len(driver.find_elements(By.CSS_SELECTOR, "#spreads fieldset")) == 16,
              "16 spread rows")
        shots.take("manager-spreads-16-games")
        driver.get(f"{base}/manager/correct?week={w + 1}")
        wait.until(EC.presence_of_element_located((By.ID, "correct")))
        check(len(driver.find_elements(By.CSS_SELECTOR, "#correct fieldset")) == 16,
              "16 result rows")
        check("Last game total score" in driver.page_source, "the last game's total")
        shots.take("manager-correct-16-games", bottom=True)
    finally:
        server.terminate()
        server.wait(timeout=30)


if __name__ == "__main__":
    main()
