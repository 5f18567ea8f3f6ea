#include "CPlayer.h"

#include <algorithm>

#include "Password.h"
#include "base/GavError.h"
#include "store/CDatabase.h"

namespace {

// Empty texts are stored as empty texts, never as Null: the columns are read without a Null test.
QString stored(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

}  // namespace

void CPlayer::Password(const QString& sClear) {
    if (sClear.isEmpty())
        return;
    m_PasswordHash = HashPassword(sClear);
}

bool CPlayer::CheckPassword(const QString& sClear) const {
    // The leading :: selects the free function; without it the name would find this one-argument
    // member.
    return ::CheckPassword(sClear, m_PasswordHash);
}

QString CPlayer::FullName() const {
    if (m_LastName.isEmpty())
        return m_FirstName;
    // Made in place: the reports and the sort by name make one for every sheet.
    QString name(m_LastName.size() + 1 + m_FirstName.size(), Qt::Uninitialized);
    QChar* out = std::copy_n(m_LastName.constData(), m_LastName.size(), name.data());
    *out++ = QLatin1Char(',');
    std::copy_n(m_FirstName.constData(), m_FirstName.size(), out);
    return name;
}

// The columns by position, in PlayerListGet's order (a pool's stored queries are the program's
// own): a list of thousands of players is not looked up by name cell by cell.
void CPlayer::FetchMembers(const CRecordset& rs) {
    m_PlayerId = rs.Int32(0);
    m_LastName = rs.Text(1);
    m_FirstName = rs.Text(2);
    m_PasswordHash = rs.Text(3);
    m_Phone = rs.Text(4);
    m_QuikPik = rs.Bool(5);
    m_WeekIdLastViewed = rs.Int16(6);
    m_Email = rs.IsNull(7) ? QString() : rs.Text(7);
    m_Manager = rs.Bool(8);
}

bool CPlayer::Save(CDatabase& db) {
    CTransaction trans(db);  // takes the write lock: the check below holds until commit
    m_FirstTaken = m_FirstOfPool &&
                   db.OpenRecordset(QStringLiteral("select count(*) from Player")).Int32(0) != 0;
    if (m_FirstTaken)
        return false;  // the transaction rolls back; the caller tells the user
    CRecordset rs =
        db.OpenRecordset(QStringLiteral("select * from Player where PlayerId = :pPlayerId"),
                         dbOpenDynaset, {Param::I32(QStringLiteral("pPlayerId"), m_PlayerId)});
    m_IdTaken = m_MustBeNew && !rs.Eof();
    if (m_IdTaken)
        return false;  // the transaction rolls back; the caller draws another id
    if (rs.Eof())
        rs.AddNew();
    else
        rs.Edit();
    rs.SetValue(QStringLiteral("PlayerId"), m_PlayerId);
    rs.SetValue(QStringLiteral("LastName"), stored(m_LastName));
    rs.SetValue(QStringLiteral("FirstName"), stored(m_FirstName));
    rs.SetValue(QStringLiteral("Password"), stored(m_PasswordHash));
    rs.SetValue(QStringLiteral("PhoneExt"), stored(m_Phone));
    rs.SetBool(QStringLiteral("QuikPik"), m_QuikPik);
    rs.SetValue(QStringLiteral("WeekResultsViewed"), 0);
    rs.SetValue(QStringLiteral("Email"), stored(m_Email));
    rs.SetBool(QStringLiteral("Manager"), m_Manager);
    rs.Update();
    trans.Commit();
    rs.Close();
    m_FirstOfPool = false;
    m_MustBeNew = false;
    return true;
}
