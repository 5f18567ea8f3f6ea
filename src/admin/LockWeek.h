#pragma once

#include <QList>
#include <QString>

#include "base/Outcome.h"

class CWeek;
class Pool;

// The lock window without its widgets: who is not playing, how many sheets and quick picks the
// week has, and the lock itself. The window calls Load, shows the captions and the list, enables
// "&Lock Week" by LockEnabled() and calls Lock() for it; the command line does the same without
// showing anything.
class CLockWeek {
  public:
    // A player without a sheet who did not ask for quick picks.
    struct NonPlayer {
        qint32 PlayerId = 0;
        QString Name;   // "Last,First", or the first name alone without a last name
        QString Phone;  // the phone extension, empty when there is none
    };

    explicit CLockWeek(Pool& pool);

    // Reloads the player list, counts the week's sheets and its quick-pick players without a
    // sheet and lists the players who are not playing. Errors are shown; false when the counts
    // could not be read.
    bool Load(CWeek& week);

    // "Number of players for " + the week's name + ":".
    QString PlayerCountCaption() const;
    static QString QuikPickCaption() { return QStringLiteral("Number of Quik Picks:"); }
    static QString FrameCaption() { return QStringLiteral("Not Playing"); }
    // The list's column header: "Player", spaces blanks (as wide as the widest name), a tab,
    // "Phone".
    static QString HeaderText(int spaces);
    // One line of the list: the name, a tab and the phone extension.
    static QString ListLine(const NonPlayer& player);

    qint16 PlayerCount() const { return m_PlayerCount; }
    qint16 QuikPickCount() const { return m_QuikPickCount; }
    const QList<NonPlayer>& NotPlaying() const { return m_NotPlaying; }
    // Whether "&Lock Week" may run: the week has a sheet or a quick-pick player.
    bool LockEnabled() const;

    // Locks the week: status Locked, the week's and the yearly pot, the contributions in force,
    // every saved sheet completed at random and a quick-pick sheet for every quick-pick player
    // without a sheet; with percentages shown (CRules.DisplayPercentage), the picked
    // percentages of the week's games. Managers only, and only an Open or Unlocked week.
    // Everything is stored in one transaction: on an error nothing is stored, the error is
    // shown, the week in memory is as before and the lock has failed. The counts are taken
    // again inside the transaction, so a sheet saved meanwhile by another copy of the program is
    // charged and kept. Refused, with the reason, for anybody but a manager, for a week that is
    // not Open or Unlocked (both shown) and for a week with nothing to lock (not shown: the
    // window disables its button instead).
    Outcome Lock();
    // The window's result: the week was locked.
    bool Locked() const { return m_Locked; }

    // The yearly pot carried into week iWeekId: the YearPot of the nearest earlier week that has
    // been locked (any status but Open), or 0 when there is none. Raises GavError.
    static double YearPotBefore(Pool& pool, qint16 iWeekId);

  private:
    bool lock();

    Pool& m_pool;
    CWeek* m_Week = nullptr;
    qint16 m_PlayerCount = 0;
    qint16 m_QuikPickCount = 0;
    QList<NonPlayer> m_NotPlaying;
    bool m_Loaded = false;
    bool m_Locked = false;
};
