/*
 * Opens the pool database and fills the Pool's members from it. Load needs the database that Open
 * has opened, and its steps feed each other: the rules and the season's shape go into the week
 * list, and the loaded teams yield the divisions.
 */
#include "Pool.h"

#include "base/GavError.h"
#include "store/Season.h"

#include <QStringList>
#include <map>

QString Pool::PoolFilePath(const QString& folder) {
    return folder + QLatin1Char('/') + CDatabase::kFileName;
}

void Pool::Open(const QString& folder) {
    Database.Open(PoolFilePath(folder));
    // Reached only when the database opened without raising, so a failed open leaves the earlier
    // Folder in place.
    Folder = folder;
}

std::vector<SeasonDivision> Pool::LoadDivisions() {
    std::map<int, int> conferenceOf;  // DivisionId -> ConferenceId, in DivisionId order
    // emplace keeps a division's first entry: if two of its teams name different conferences, the
    // earlier team in the list decides.
    for (const auto& team : TeamList)
        conferenceOf.emplace(team->DivisionId(), team->ConferenceId());
    QList<int> divisionIds, conferenceIds;
    for (const auto& [division, conference] : conferenceOf) {
        divisionIds << division;
        if (!conferenceIds.contains(conference))
            conferenceIds << conference;
    }
    const SeasonNames names = ReadSeasonNames(Database, conferenceIds, divisionIds);
    // A 1996 pool: divisions 1 to 3 the AFC's, 4 to 6 the NFC's, each East, Central, West.
    static const QStringList conferences1996{QStringLiteral("AFC"), QStringLiteral("NFC")};
    static const QStringList divisions1996{QStringLiteral("East"), QStringLiteral("Central"),
                                           QStringLiteral("West")};
    std::vector<SeasonDivision> divisions;
    for (const auto& [division, conference] : conferenceOf) {
        SeasonDivision d;
        d.DivisionId = static_cast<qint16>(division);
        d.ConferenceId = static_cast<qint16>(conference);
        d.Conference = names.conferences.value(
            conference, conference >= 1 && conference <= 2
                            ? conferences1996[conference - 1]
                            : QStringLiteral("Conference %1").arg(conference));
        // A stored name wins. Without one, division 5 gives (5 - 1) % 3 = 1, "Central", while
        // division 7 is outside the table and becomes "Division 7".
        d.Division = names.divisions.value(
            division, division >= 1 && division <= 6 ? divisions1996[(division - 1) % 3]
                                                     : QStringLiteral("Division %1").arg(division));
        divisions.push_back(d);
    }
    return divisions;
}

void Pool::Load(const OnFault& onFault) {
    try {
        PlayerList.Fetch(Database);
    } catch (const GavError& e) {
        // When the handler returns, loading goes on with the rules; when it raises, the rest of
        // Load is skipped.
        onFault(e);
    }
    // The weeks compute their pots from the rules.
    try {
        Rules.Fetch(Database);
    } catch (const GavError& e) {
        onFault(e);
    }
    Shape = ReadSeasonShape(Database);
    WeekList.Fetch(Database, Rules, Shape, onFault);
    TeamList.Fetch(Database, onFault);
    Divisions = LoadDivisions();
}
