#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "ReportOutput.h"
#include "model/ComboEntry.h"

class CWeek;
class Pool;

// The Reports window without its widgets: the six reports, the week, the player whose sheet the
// Player's Sheet report prints and the comment, and the print command.
class CReportsForm {
  public:
    static constexpr int kHelpContextId = 41009;

    // Starts on week, the logged-in player and the first report ("All Picks").
    CReportsForm(Pool& pool, std::shared_ptr<CWeek> week);

    // "All Picks", "Blank Sheet", "Player's Sheet", "Correction Sheet", "Touched Base",
    // "Ranking": the list index is the report index.
    static QStringList ReportEntries();

    ComboEntries WeekEntries() const;
    // Every player by full name, in the player list's order, his PlayerId as item data.
    ComboEntries PlayerEntries() const;

    int ReportIndex() const { return m_report; }
    void SelectReport(int index);
    const std::shared_ptr<CWeek>& Week() const { return m_week; }
    // Switches to another week and loads its games and NFL standings when they are not loaded
    // yet (errors are shown). An unknown week changes nothing.
    void SelectWeek(qint16 iWeekId);
    qint32 PlayerId() const { return m_playerId; }
    void SelectPlayer(qint32 lPlayerId);
    // The player list may be used only for the Player's Sheet, and then only where another
    // player's sheet may be seen (the rules let players see each other's picks, a manager, a
    // week that is no longer open). Where it may not, the player goes back to the logged-in one.
    bool PlayerListEnabled() const { return m_playerListEnabled; }

    const QString& Comment() const { return m_comment; }
    // At most 255 characters are kept.
    void SetComment(const QString& sComment);
    static constexpr int kCommentLength = 255;

    // The print command (PrintReport): the checks of the selected report, the ranking sorted by
    // weekly rank, the comment for every printed report, the print dialog. True when the report
    // was produced to its end. The form stays as it was for further reports.
    bool Print(ReportState& state, const PrinterFactory& printers);

  private:
    void UpdatePlayerList();

    Pool& m_pool;
    std::shared_ptr<CWeek> m_week;
    int m_report = 0;
    qint32 m_playerId = 0;
    bool m_playerListEnabled = false;
    QString m_comment;
};
