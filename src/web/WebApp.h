#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <vector>

#include "app/PoolLocation.h"
#include "reports/ReportOutput.h"
#include "web/LoginThrottle.h"
#include "web/Sessions.h"
#include "web/WebRequest.h"

class CWeek;
class Pool;
class WebPrompts;

// What a web server serves and how.
struct WebConfig {
    PoolLocation where;
    bool https = false;  // cookies are then marked Secure
    std::chrono::seconds sessionIdle = std::chrono::minutes(30);
    // Password checks run at once at most (each takes 64 MiB and a core for a moment); further
    // logins wait their turn on their worker.
    int passwordChecks = 4;
    // The printer of PDF reports (the program's own, given by gavweb when it is built with Qt's
    // GUI modules); empty: the reports are offered as text files only.
    PrinterFactory pdfPrinters;
};

// The web front end's handlers: one request in, one response out, on the calling thread (a
// server worker). Each request gets a pool connection of its own for its duration (connections
// are kept for the next requests and the pool's records are read again for each), prompts of its
// own (WebPrompts) and its session's player as the pool's logged-in player. Every page and action
// checks the session, the form token of a state-changing request and the player's rights itself.
class WebApp {
  public:
    static inline const QString kSessionCookie = QStringLiteral("gav_session");
    static inline const QString kLoginCookie = QStringLiteral("gav_login");
    static inline const QString kDeviceCookie = QStringLiteral("gav_device");

    explicit WebApp(WebConfig config);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    // Safe to call from several threads at once.
    WebResponse Handle(const WebRequest& request);

    Sessions& sessions() { return m_sessions; }
    LoginThrottle& throttle() { return m_throttle; }
    const WebConfig& config() const { return m_config; }

    // The headers every response carries.
    static void AddSecurityHeaders(WebResponse& response);

  private:
    // What a handler of a logged-in page works with.
    struct Context {
        const WebRequest& request;
        Sessions::Session session;
        Pool& pool;
        WebPrompts& prompts;
    };
    using PoolPtr = std::unique_ptr<Pool>;

    WebResponse Route(const WebRequest& request);
    // The pool connection of one request, its records loaded; null when it cannot be opened (the
    // reason is among the prompts' notices).
    PoolPtr Lease();
    void Return(PoolPtr pool);
    // Runs a logged-in page: session (a GET without one goes to the login page, anything else is
    // refused), form token for anything but GET, then the pool with the session's player.
    template <typename F>
    WebResponse WithSession(const WebRequest& request, F&& handler);

    WebResponse LoginGet(const WebRequest& request, const QString& message = {}, int status = 200,
                         qint32 selected = 0);
    WebResponse LoginPost(const WebRequest& request);
    WebResponse Logout(const WebRequest& request);
    WebResponse SheetPage(Context& c);
    WebResponse LockPage(Context& c);
    // The manager's week (WebManager.cpp).
    WebResponse SpreadsPage(Context& c);
    WebResponse CorrectPage(Context& c);
    WebResponse UnlockPage(Context& c);
    WebResponse PlayerAddPage(Context& c);
    WebResponse PasswordPage(Context& c);
    WebResponse RankPage(Context& c, bool yearly);
    WebResponse StandingsPage(Context& c);
    WebResponse WinnersPage(Context& c);
    WebResponse AllPicksPage(Context& c);
    WebResponse ResultsPage(Context& c);
    WebResponse ReportsPage(Context& c);
    WebResponse ReportDownload(Context& c);
    static WebResponse Helmet(const WebRequest& request);
    // The week a page asks for (?week=), else fallback; null when there is no such week.
    static std::shared_ptr<CWeek> WeekOf(Context& c, qint16 fallback);
    // The week a manager's page works on (?week=, else the pool's current one) in week, or the
    // page that refuses: 403 with managersOnly for a player who is no manager, 404 for a week
    // the pool does not have.
    static std::optional<WebResponse> ManagerWeek(Context& c, const QString& managersOnly,
                                                  std::shared_ptr<CWeek>& week);
    WebResponse Static(const WebRequest& request);

    // A cookie for the browser: HttpOnly, SameSite=Strict, and Secure under HTTPS.
    QByteArray Cookie(const WebRequest& request, const QString& name, const QString& value,
                      int maxAgeSeconds = -1) const;
    // The header's links and week list; page is the address the week list shows a week on.
    QString Nav(const Context& c, qint16 weekId,
                const QString& page = QStringLiteral("/sheet")) const;

    WebConfig m_config;
    Sessions m_sessions;
    LoginThrottle m_throttle;
    std::counting_semaphore<> m_passwordChecks;
    std::mutex m_poolMutex;
    std::vector<PoolPtr> m_idle;
};

// Status pages.
WebResponse ErrorPage(int status, const QString& message);
WebResponse Redirect(const QString& location);
