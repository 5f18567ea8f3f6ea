#pragma once

#include <QString>

class CRecordset;

// One NFL team.
class CTeam {
  public:
    qint16 TeamId() const { return m_TeamId; }
    void TeamId(qint16 v) { m_TeamId = v; }
    const QString& TeamCity() const { return m_TeamCity; }
    void TeamCity(const QString& v) { m_TeamCity = v; }
    const QString& TeamName() const { return m_TeamName; }
    void TeamName(const QString& v) { m_TeamName = v; }
    const QString& TeamAbbrev() const { return m_TeamAbbrev; }
    void TeamAbbrev(const QString& v) { m_TeamAbbrev = v; }
    qint16 DivisionId() const { return m_DivisionId; }
    void DivisionId(qint16 v) { m_DivisionId = v; }
    qint16 ConferenceId() const { return m_ConferenceId; }
    void ConferenceId(qint16 v) { m_ConferenceId = v; }

    // Fills the team from positions 0 to 5 of the current "TeamListGet" row. An error is raised;
    // the fields read before it keep their values.
    void FetchMembers(const CRecordset& rs);

  private:
    qint16 m_TeamId = 0;
    QString m_TeamCity;
    QString m_TeamName;
    QString m_TeamAbbrev;
    qint16 m_DivisionId = 0;
    qint16 m_ConferenceId = 0;
};
