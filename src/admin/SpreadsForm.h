#pragma once

#include <QHash>
#include <QString>
#include <array>

#include "base/Outcome.h"
#include "base/PoolConstants.h"

class CDatabase;
class CGameList;
class CWeek;
class Pool;

// Where a game's spread arrow points: at the team that receives the points.
enum class SpreadArrow {
    None,  // no arrow
    Left,  // towards the away side (the home team is favoured)
    Right  // towards the home side (the away team is favoured)
};

// How a game row shows its spread.
struct SpreadDisplay {
    QString label;  // the points the underdog receives, "E" for an even game, empty without spread
    SpreadArrow arrow = SpreadArrow::None;
};

// The display of spread dSpread (points given to the home team): nothing for a spread never
// entered, "E" without arrow for 0, otherwise its size with the arrow towards the underdog.
SpreadDisplay SpreadDisplayFor(double dSpread);

// A spread as text in its shortest decimal form (-7, 3.5); empty for a spread never entered.
QString SpreadText(double dSpread);

// The number a box holds, read from its start the way a typed number is read ("-3.5", "7");
// 0 when it does not start with a number.
double BoxNumber(const QString& text);

// The largest spread a box takes, either way: a game is never given by more points, and -999
// (the mark of a spread never entered) can only be had by leaving the box empty.
constexpr double kMaxSpread = 99.5;

// True when a spread box holds nothing or a number (digits, at most one ".", a leading "-")
// from -kMaxSpread to kMaxSpread.
bool SpreadInRange(const QString& box);

// The spread box texts of a week, by GameId.
using SpreadBoxes = QHash<qint16, QString>;

// Goes through the games in list order; at the first empty box asks "Not all spreads have been
// entered.  Do you wish to continue?". False when the answer is No.
bool AllSpreadsEntered(const CGameList& games, const SpreadBoxes& boxes);

// Each game's Spread from its box: the box's number, or -999 for an empty box.
void CollectSpreads(CGameList& games, const SpreadBoxes& boxes);

// Writes every game's Spread into the week's stored game rows ("GameListGet", for update), in one
// transaction: the row of game g takes the list's game at position g, the Monday night game's
// row (G) the last game. An error is rolled back and shown; the save has then failed.
Outcome SaveSpreads(const CGameList& games, CDatabase& db, qint16 iWeekId);

// The spreads window without its widgets: one box per game row, the save and the closing
// question. The window shows rows() and forwards every edit; the command line sets the boxes
// and calls Ok().
class CSpreadsForm {
  public:
    // Room for the most game rows a pool has; the loaded week's GameRows of them are in use.
    static constexpr int kMaxRows = kMaxGameRows;
    struct Row {
        bool Visible = false;
        qint16 AwayId = 0;
        qint16 HomeId = 0;
        QString AwayCity, AwayName, HomeCity, HomeName;
        QString Spread;  // the box
    };

    explicit CSpreadsForm(Pool& pool);

    // Fills the rows from the week's games (loading them when needed). Errors are shown; false
    // when the games could not be read.
    bool Load(CWeek& week);

    const Row& row(int iRow) const { return m_rows.at(static_cast<size_t>(iRow - 1)); }
    // The loaded week's game rows (15 before a week is loaded).
    int Rows() const;
    // The text of a box as typed; sets the changed flag.
    void SetText(int iRow, const QString& text);
    // The key filter of a spread box (signed decimal); an accepted key sets the changed flag.
    bool AcceptKey(int iRow, int& keyAscii, int cursorPos);

    // Saves the spreads: managers only, and only while the week is Open or Unlocked; a box that
    // is not empty and not a number from -99.5 to 99.5 is refused as input (the message says the
    // range). Declined when the user did not want to go on with empty boxes; failed when the
    // database write failed (its error has been shown). Every refusal has been shown.
    Outcome Save();
    // The OK button: Save, and the window's result on success.
    Outcome Ok();
    // The window is being closed: asks about unsaved changes. True when it may close.
    bool QueryClose();

    bool Changed() const { return m_Changed; }
    bool Saved() const { return m_Saved; }

  private:
    SpreadBoxes boxes() const;

    Pool& m_pool;
    CWeek* m_Week = nullptr;
    std::array<Row, kMaxRows> m_rows{};
    bool m_Changed = false;
    bool m_Saved = false;
};
