/*
 * Holds the choices for a report and hands them to PrintReport. Changes of report or week end in
 * UpdatePlayerList, which decides whether another player may be chosen. The report index doubles
 * as the ReportKind value, so it links the list, that decision and printing.
 */
#include "ReportsForm.h"

#include "ReportChecks.h"
#include "app/WeekData.h"
#include "model/Pool.h"

CReportsForm::CReportsForm(Pool& pool, std::shared_ptr<CWeek> week)
    : m_pool(pool), m_week(std::move(week)) {
    if (m_pool.Player)
        m_playerId = m_pool.Player->PlayerId();
    UpdatePlayerList();
}

QStringList CReportsForm::ReportEntries() {
    // The order must match the values of ReportKind, because Print casts the index straight to it.
    return {QStringLiteral("All Picks"),      QStringLiteral("Blank Sheet"),
            QStringLiteral("Player's Sheet"), QStringLiteral("Correction Sheet"),
            QStringLiteral("Touched Base"),   QStringLiteral("Ranking")};
}

ComboEntries CReportsForm::WeekEntries() const {
    return WeekComboEntries(m_pool);
}

ComboEntries CReportsForm::PlayerEntries() const {
    ComboEntries entries;
    entries.reserve(m_pool.PlayerList.count());
    for (const auto& player : m_pool.PlayerList)
        entries.push_back({player->FullName(), player->PlayerId()});
    return entries;
}

void CReportsForm::SelectReport(int index) {
    if (index < 0 || index >= ReportEntries().size())
        return;
    m_report = index;
    UpdatePlayerList();
}

void CReportsForm::SelectWeek(qint16 iWeekId) {
    // Choosing the current week again skips the load; with no week set, any known id is taken.
    if (!m_week || iWeekId != m_week->WeekId()) {
        const auto week = m_pool.WeekList.ItemById(iWeekId);
        if (week) {
            m_week = week;
            LoadReportWeek(*m_week, m_pool.Database, PassingOn(m_pool));
        }
    }
    UpdatePlayerList();
}

void CReportsForm::SelectPlayer(qint32 lPlayerId) {
    // Ignored while the list is disabled, so the Player's Sheet must be selected first.
    if (m_playerListEnabled && m_pool.PlayerList.ItemById(lPlayerId))
        m_playerId = lPlayerId;
}

void CReportsForm::SetComment(const QString& sComment) {
    m_comment = sComment.left(kCommentLength);
}

void CReportsForm::UpdatePlayerList() {
    const bool allowed =
        m_pool.Player && m_week && OtherPlayersSheetAllowed(m_pool.Rules, *m_pool.Player, *m_week);
    m_playerListEnabled = m_report == static_cast<int>(ReportKind::PlayersSheet) && allowed;
    // Depends on permission, not on the report: a permitted choice survives a switch to Ranking
    // and back.
    if (!allowed && m_pool.Player)
        m_playerId = m_pool.Player->PlayerId();
}

bool CReportsForm::Print(ReportState& state, const PrinterFactory& printers) {
    if (!m_week || !m_pool.Player)
        return false;
    return PrintReport(static_cast<ReportKind>(m_report), *m_week, m_playerId, *m_pool.Player,
                       m_comment, state, printers, ReportInputs::Of(m_pool))
        .done();
}
