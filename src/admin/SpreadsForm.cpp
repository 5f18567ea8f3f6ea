/*
 * Edits one week's point spreads: the games' numbers become box texts, the texts are checked and
 * turned back into numbers, and those are written to the stored game rows. Load must come first,
 * as it keeps a pointer to the caller's week, and every later step reads that week. Typing changes
 * just the row texts and the changed flag; the games themselves are touched only in Save, once the
 * checks have passed. Ok wraps Save and sets the flags that QueryClose consults. The free
 * functions hold no state and work on any game list and set of boxes.
 */
#include "SpreadsForm.h"

#include <QRegularExpression>

#include "app/Helpers.h"
#include "app/Login.h"
#include "app/WeekData.h"
#include "base/GavError.h"
#include "base/Prompts.h"
#include "model/CGame.h"
#include "model/CGameList.h"
#include "model/Pool.h"
#include "store/CDatabase.h"

SpreadDisplay SpreadDisplayFor(double dSpread) {
    // Must come before the sign tests: the mark is the negative number -999, which would otherwise
    // show as "999" with a left arrow.
    if (dSpread == kNoSpread)
        return {};
    if (dSpread > 0)
        return {SpreadText(dSpread), SpreadArrow::Right};
    if (dSpread < 0)
        return {SpreadText(-dSpread), SpreadArrow::Left};
    return {QStringLiteral("E"), SpreadArrow::None};
}

QString SpreadText(double dSpread) {
    if (dSpread == kNoSpread)
        return {};
    // Format 'g' drops trailing zeros, so 3.0 gives "3" and -3.5 gives "-3.5".
    return QString::number(dSpread, 'g', 15);
}

double BoxNumber(const QString& text) {
    // Not anchored at the end, so trailing text is ignored: "3.5x" gives 3.5, while "-" alone has
    // no digit and gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

bool SpreadInRange(const QString& box) {
    // Anchored at both ends, unlike the pattern in BoxNumber: "3." and "-.5" pass, but "+3",
    // "3.5x" and a lone "-" do not.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString text = box.trimmed();
    if (text.isEmpty())
        return true;
    if (!number.match(text).hasMatch())
        return false;
    const double value = text.toDouble();
    return value >= -kMaxSpread && value <= kMaxSpread;
}

bool AllSpreadsEntered(const CGameList& games, const SpreadBoxes& boxes) {
    for (const CGameList::Ptr& game : games) {
        // A game without an entry in boxes yields an empty text and so counts as not entered.
        if (!boxes.value(game->GameId()).isEmpty())
            continue;
        return prompts().Message(
                   QStringLiteral("Not all spreads have been entered.  Do you wish to continue?"),
                   Prompts::Buttons::YesNo) == Prompts::Answer::Yes;
    }
    return true;
}

void CollectSpreads(CGameList& games, const SpreadBoxes& boxes) {
    for (const CGameList::Ptr& game : games) {
        const QString text = boxes.value(game->GameId());
        // The empty box needs its own case, because BoxNumber would return 0 for it, which means
        // an even game.
        game->Spread(text.isEmpty() ? kNoSpread : BoxNumber(text));
    }
}

Outcome SaveSpreads(const CGameList& games, CDatabase& db, qint16 iWeekId) {
    try {
        // The callback sets just the Spread field of each row.
        games.WriteBack(db, iWeekId, [](CRecordset& row, const CGame& game) {
            row.SetValue(QStringLiteral("Spread"), game.Spread());
        });
        return Outcome::Done();
    } catch (const GavError& e) {
        ShowError(e);
        return Outcome::Failed(e);
    }
}

CSpreadsForm::CSpreadsForm(Pool& pool) : m_pool(pool) {}

int CSpreadsForm::Rows() const {
    return m_Week ? m_Week->GameRows() : kDefaultGameRows;
}

bool CSpreadsForm::Load(CWeek& week) {
    // Set before the loop below, since Rows() takes its limit from this week. The form does not
    // own the week, which must outlive its use here.
    m_Week = &week;
    m_rows = {};
    m_Changed = false;
    m_Saved = false;
    if (!EnsureWeekGames(m_pool, week))
        return false;
    for (const CGameList::Ptr& game : week.m_GameList) {
        // GameId is the 1-based row number and indexes the array directly, so an id outside 1 to
        // Rows() has no row.
        if (game->GameId() < 1 || game->GameId() > Rows())
            continue;
        Row& r = m_rows[static_cast<size_t>(game->GameId() - 1)];
        r.Visible = true;
        r.AwayId = game->AwayId();
        r.HomeId = game->HomeId();
        if (const auto away = m_pool.TeamList.ItemById(game->AwayId())) {
            r.AwayCity = away->TeamCity();
            r.AwayName = away->TeamName();
        }
        if (const auto home = m_pool.TeamList.ItemById(game->HomeId())) {
            r.HomeCity = home->TeamCity();
            r.HomeName = home->TeamName();
        }
        // The box keeps the sign, unlike the label from SpreadDisplayFor: a spread of -7 reads
        // "-7" here.
        r.Spread = SpreadText(game->Spread());
    }
    return true;
}

void CSpreadsForm::SetText(int iRow, const QString& text) {
    if (iRow < 1 || iRow > Rows())
        return;
    Row& r = m_rows[static_cast<size_t>(iRow - 1)];
    // Setting the same text again is not an edit, so it cannot trigger the closing question.
    if (r.Spread == text)
        return;
    r.Spread = text;
    m_Changed = true;
}

bool CSpreadsForm::AcceptKey(int iRow, int& keyAscii, int cursorPos) {
    if (iRow < 1 || iRow > Rows())
        return false;
    // The key is judged against the box's text as it stands before the key is added.
    if (!ValidKey(keyAscii, KeyMode::SignedDecimal, row(iRow).Spread, cursorPos))
        return false;
    m_Changed = true;
    return true;
}

SpreadBoxes CSpreadsForm::boxes() const {
    SpreadBoxes b;
    // Hidden rows are left out, so the keys are exactly the ids of the games that Load placed.
    for (int i = 1; i <= Rows(); ++i)
        if (row(i).Visible)
            b.insert(static_cast<qint16>(i), row(i).Spread);
    return b;
}

Outcome CSpreadsForm::Save() {
    if (!m_Week)
        return Outcome::Failed(Err::InvalidCall, QStringLiteral("No week is loaded."), false);
    if (Outcome manager =
            RequireManager(m_pool, QStringLiteral("Only a pool manager can enter spreads."));
        !manager)
        return manager;
    const qint16 status = m_Week->WeekStatus();
    if (status != WeekStatusCode::Open && status != WeekStatusCode::Unlocked)
        return Tell(Outcome::Refused(
            QStringLiteral("Spreads can only be entered while the week is open or unlocked.")));
    const SpreadBoxes b = boxes();
    // Every box is checked before CollectSpreads runs, so one bad entry, such as "100" in the last
    // game, leaves all games as they were.
    for (const CGameList::Ptr& game : m_Week->m_GameList) {
        if (!SpreadInRange(b.value(game->GameId())))
            return Tell(Outcome::BadInput(QStringLiteral("Spreads must be numbers from %1 to %2 "
                                                         "(game %3); leave the box empty for no "
                                                         "spread.")
                                              .arg(-kMaxSpread)
                                              .arg(kMaxSpread)
                                              .arg(game->GameId())));
    }
    if (!AllSpreadsEntered(m_Week->m_GameList, b))
        return Outcome::Declined();
    CollectSpreads(m_Week->m_GameList, b);
    return SaveSpreads(m_Week->m_GameList, m_pool.Database, m_Week->WeekId());
}

Outcome CSpreadsForm::Ok() {
    Outcome saved = Save();
    // On any other result the flags stay as they are, so closing the window still asks about the
    // unsaved edits.
    if (!saved)
        return saved;
    m_Saved = true;
    m_Changed = false;
    return saved;
}

bool CSpreadsForm::QueryClose() {
    if (!m_Changed || m_Saved)
        return true;
    switch (prompts().Message(QStringLiteral("Data has changed.  Do you wish to save?"),
                              Prompts::Buttons::YesNoCancel)) {
        case Prompts::Answer::Yes:
            // The window stays open when the save is refused, declined or fails, which keeps the
            // typed texts.
            return Ok().done();
        case Prompts::Answer::No:
            return true;
        default:
            return false;
    }
}
