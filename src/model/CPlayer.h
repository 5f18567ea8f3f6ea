#pragma once

#include <QString>

class CDatabase;
class CRecordset;

// One member of the pool. The password is held only as its stored hash (see Password.h).
class CPlayer {
  public:
    qint32 PlayerId() const { return m_PlayerId; }
    void PlayerId(qint32 v) { m_PlayerId = v; }
    const QString& LastName() const { return m_LastName; }
    void LastName(const QString& v) { m_LastName = v; }
    const QString& FirstName() const { return m_FirstName; }
    void FirstName(const QString& v) { m_FirstName = v; }

    // Sets a new password: the clear text is hashed at once and not kept. An empty text keeps
    // the stored password. Raises GavError when the hash cannot be computed.
    void Password(const QString& sClear);
    // True when sClear (any letter case) is this player's password.
    bool CheckPassword(const QString& sClear) const;
    // The stored hash (empty for a player without a password).
    const QString& PasswordHash() const { return m_PasswordHash; }
    void PasswordHash(const QString& v) { m_PasswordHash = v; }

    const QString& Phone() const { return m_Phone; }
    void Phone(const QString& v) { m_Phone = v; }
    bool QuikPik() const { return m_QuikPik; }
    void QuikPik(bool v) { m_QuikPik = v; }
    qint16 WeekIdLastViewed() const { return m_WeekIdLastViewed; }
    void WeekIdLastViewed(qint16 v) { m_WeekIdLastViewed = v; }
    const QString& Email() const { return m_Email; }
    void Email(const QString& v) { m_Email = v; }
    bool Manager() const { return m_Manager; }
    void Manager(bool v) { m_Manager = v; }

    // Set for the first player of a new pool until he is stored: Save then stores him only
    // while the pool has no player at all, checked and written in one transaction, so that two
    // first registrations at the same time cannot both become player 1.
    // When the pool has a player by then, Save stores nothing, gives false and FirstTaken() is
    // true.
    bool FirstOfPool() const { return m_FirstOfPool; }
    void FirstOfPool(bool v) { m_FirstOfPool = v; }
    bool FirstTaken() const { return m_FirstTaken; }

    // Set for a new player until he is stored: Save then adds his row only while no player has
    // his id (checked and written in one transaction), so that two copies adding players at the
    // same time cannot overwrite one another. When the id was taken meanwhile, Save stores
    // nothing, shows nothing, gives false and IdTaken() is true: draw another id and save again.
    bool MustBeNew() const { return m_MustBeNew; }
    void MustBeNew(bool v) { m_MustBeNew = v; }
    bool IdTaken() const { return m_IdTaken; }

    // "Last,First" (no blank) when the last name is not empty, otherwise the first name alone.
    // Always built from the current names.
    QString FullName() const;

    // Fills the player from the current row of PlayerListGet's result, its columns by position. A
    // Null where a value is needed raises GavError 94; the fields read before it keep their
    // values.
    void FetchMembers(const CRecordset& rs);

    // Writes the player's row (edited, or added when there is none) in one transaction and sets
    // its WeekResultsViewed to 0. Errors are raised; the stored row and the player in memory
    // stay as they were. The first player of a pool that has gained a
    // player meanwhile is refused with a message.
    bool Save(CDatabase& db);

  private:
    qint32 m_PlayerId = 0;
    QString m_LastName;
    QString m_FirstName;
    QString m_PasswordHash;
    QString m_Phone;
    bool m_QuikPik = false;
    qint16 m_WeekIdLastViewed = 0;
    QString m_Email;
    bool m_Manager = false;
    bool m_FirstOfPool = false;
    bool m_FirstTaken = false;
    bool m_MustBeNew = false;
    bool m_IdTaken = false;
};
