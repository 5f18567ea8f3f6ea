#include "PoolFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <stdexcept>

namespace {

QSqlQuery run(QSqlDatabase& connection, const QString& sql, const QVariantList& values) {
    QSqlQuery q(connection);
    if (!q.prepare(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
    return q;
}

}  // namespace

PoolFixture::PoolFixture() {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_folder = m_dir.path();
    m_db.Create(path());
}

QString PoolFixture::path() const {
    return m_folder + QLatin1Char('/') + CDatabase::kFileName;
}

void PoolFixture::exec(const QString& sql, const QVariantList& values) {
    // Tests may change the schema as an outside hand would (dropping a table, say).
    CDatabase::SchemaWrites outsideHand(m_db);
    run(m_db.Connection(), sql, values);
}

QVariant PoolFixture::scalar(const QString& sql, const QVariantList& values) {
    QSqlQuery q = run(m_db.Connection(), sql, values);
    return q.next() ? q.value(0) : QVariant();
}

void PoolFixture::insert(const QString& table, const QVariantHash& row) {
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
         values);
}

void PoolFixture::addTeam(qint16 teamId, const QString& city, const QString& name,
                          const QString& abbrev, qint16 divisionId, qint16 conferenceId) {
    insert(QStringLiteral("Team"), {{QStringLiteral("TeamId"), teamId},
                                    {QStringLiteral("TeamCity"), city},
                                    {QStringLiteral("TeamName"), name},
                                    {QStringLiteral("TeamAbbrev"), abbrev},
                                    {QStringLiteral("DivisionId"), divisionId},
                                    {QStringLiteral("ConferenceId"), conferenceId}});
}

void PoolFixture::addTeams(int count) {
    for (int i = 1; i <= count; ++i) {
        const int division = (i - 1) / 5 + 1;
        addTeam(static_cast<qint16>(i), QStringLiteral("City %1").arg(i),
                QStringLiteral("Team %1").arg(i), QStringLiteral("T%1").arg(i),
                static_cast<qint16>(division), static_cast<qint16>((division - 1) / 3 + 1));
    }
}

void PoolFixture::addWeek(qint16 weekId, qint16 weekType, qint16 status, const QVariant& weekPot,
                          const QVariant& yearPot, const QVariant& weekPoolPoints,
                          const QVariant& yearPoolPoints) {
    exec(QStringLiteral("INSERT INTO Week (WeekId, WeekType, WeekStatus, WeekPot, YearPot, "
                        "WeekPoolPoints, YearPoolPoints) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {weekId, weekType, status, weekPot, yearPot, weekPoolPoints, yearPoolPoints});
}

void PoolFixture::addSeasonWeeks() {
    for (qint16 w = 1; w <= 21; ++w)
        addWeek(w, w <= 4 ? 1 : 2);
}

void PoolFixture::setWeekStatus(qint16 weekId, qint16 status) {
    exec(QStringLiteral("UPDATE Week SET WeekStatus = ? WHERE WeekId = ?"), {status, weekId});
}

void PoolFixture::addGame(qint16 weekId, qint16 gameId, qint16 homeId, qint16 awayId, double spread,
                          qint16 awayOdds, qint16 homeOdds, const QString& gameDay) {
    exec(QStringLiteral("INSERT INTO Game (WeekId, GameId, GameDay, HomeId, AwayId, Spread, "
                        "AwayOdds, HomeOdds) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {weekId, gameId, gameDay, homeId, awayId, spread, awayOdds, homeOdds});
}

void PoolFixture::addPlayer(qint32 playerId, const QString& firstName, const QString& lastName,
                            bool manager, bool quikPik) {
    insert(QStringLiteral("Player"), {{QStringLiteral("PlayerId"), playerId},
                                      {QStringLiteral("FirstName"), firstName},
                                      {QStringLiteral("LastName"), lastName},
                                      {QStringLiteral("Password"), QStringLiteral("")},
                                      {QStringLiteral("PhoneExt"), QStringLiteral("")},
                                      {QStringLiteral("QuikPik"), quikPik ? -1 : 0},
                                      {QStringLiteral("WeekResultsViewed"), 0},
                                      {QStringLiteral("Manager"), manager ? -1 : 0}});
}

void PoolFixture::addSheet(qint16 weekId, qint32 playerId, const QString& picks,
                           const QString& ratings, const QVariantHash& extra) {
    QVariantHash row = extra;
    row.insert(QStringLiteral("WeekId"), weekId);
    row.insert(QStringLiteral("PlayerId"), playerId);
    row.insert(QStringLiteral("Picks"), picks);
    row.insert(QStringLiteral("CRatings"), ratings);
    insert(QStringLiteral("Sheet"), row);
}

void PoolFixture::addCorrectionSheet(qint16 weekId, const QString& picks,
                                     const QVariant& tieBreakerPoints) {
    exec(QStringLiteral(
             "INSERT INTO CorrectionSheet (WeekId, Picks, TieBreakerPoints) VALUES (?, ?, ?)"),
         {weekId, picks, tieBreakerPoints});
}

QVariantHash PoolFixture::defaultRules() {
    return {{QStringLiteral("WeekPoolPoints"), 5.0},
            {QStringLiteral("YearPoolPoints"), 1.0},
            {QStringLiteral("YearPot"), -1},
            {QStringLiteral("MondayTieBreaker"), 0},
            {QStringLiteral("TotalOver"), 0},
            {QStringLiteral("Vouyerism"), 0},
            {QStringLiteral("ConRating"), 0},
            {QStringLiteral("DisplayPercentage"), 0},
            {QStringLiteral("ConRatingCorrectTB"), 0},
            {QStringLiteral("ConRatingCorrectTBFirst"), 0},
            {QStringLiteral("ConRatingRequired"), 0},
            {QStringLiteral("RankTotalCorrect"), 1},
            {QStringLiteral("RankPercentageCorrect"), 0},
            {QStringLiteral("RankByConRatingPoints"), 0},
            {QStringLiteral("RankByTBDifference"), 0},
            {QStringLiteral("YearlyDist1st"), 50},
            {QStringLiteral("YearlyDist2nd"), 30},
            {QStringLiteral("YearlyDist3rd"), 20},
            {QStringLiteral("Playoffs"), 0},
            {QStringLiteral("Preseason"), 0},
            {QStringLiteral("NumberOfDropWeeks"), 0},
            {QStringLiteral("Spread"), 0},
            {QStringLiteral("MinRequiredWeeks"), 0},
            {QStringLiteral("CRatings"), Picks::Blank()}};
}

void PoolFixture::setRules(const QVariantHash& changes) {
    QVariantHash row = defaultRules();
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        row.insert(it.key(), it.value());
    exec(QStringLiteral("DELETE FROM Rules"));
    insert(QStringLiteral("Rules"), row);
}
