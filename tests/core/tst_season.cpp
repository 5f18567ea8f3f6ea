/*
 * Checks the season data in two ways. The bundled tests take the season built into the program and
 * verify its teams, weekly layout and pairings as a whole. The other tests start from two small,
 * valid CSV texts, change one thing and pass them to ParseSeason(), or write them to a temporary
 * folder for ReadSeasonFiles(). Faults must surface as a GavError whose number gives the kind of
 * failure and whose text names the file and, for bad content, the line or week.
 */
#include <sys/stat.h>

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "base/GavError.h"
#include "store/Season.h"

namespace {

const QString kTeams = QStringLiteral(
    "TeamId,TeamCity,TeamName,TeamAbbrev,DivisionId,ConferenceId\n"
    "1,Buffalo,Bills,BUF,1,1\n"
    "2,Miami,Dolphins,MIA,1,1\n"
    "3,Dallas,Cowboys,DAL,4,2\n"
    "4,New York,Giants,NYG,4,2\n"
    "5,Green Bay,Packers,GB,5,2\n"
    "6,Denver,Broncos,DEN,3,1\n");

// Week 5 with two games, week 6 with only its Monday night game; every other week empty.
const QString kGames = QStringLiteral(
    "WeekId,GameId,GameDay,AwayAbbrev,HomeAbbrev\n"
    "5,1,1996-09-01 13:00,BUF,MIA\n"
    "5,15,1996-09-02 21:00,DAL,NYG\n"
    "6,15,1996-09-09 21:00,MIA,BUF\n");

// text with its line `line` (1-based) replaced by `replacement`, or the line appended when line
// is one past the end.
QString WithLine(const QString& text, int line, const QString& replacement) {
    // Splitting a text that ends in a line feed leaves an empty last piece. Without dropping it,
    // the size would be one more than the number of lines and an appended row would follow an
    // empty line.
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (line == lines.size() + 1) {
        lines << replacement;
    } else {
        lines[line - 1] = replacement;
    }
    return lines.join(u'\n') + u'\n';
}

// Turns the outcome into one text, "number|description" for a refusal. A text that is wrongly
// accepted gives "accepted", which fails the comparison in badRows() and shows up in its failure
// message.
QString Refusal(const QString& teams, const QString& games) {
    try {
        ParseSeason(teams, games);
    } catch (const GavError& e) {
        return QStringLiteral("%1|%2").arg(e.number()).arg(e.description());
    }
    return QStringLiteral("accepted");
}

// A text in another form gives an invalid date and time, which then fails the comparisons in
// bundledWeeks().
QDateTime Kickoff(const SeasonGame& g) {
    return QDateTime::fromString(g.GameDay, QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

// Qt Test runs each slot by name and calls one with a matching _data slot once per row. The _data
// slots only fill the table.
class TestSeason : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void bundledTeams();
    void bundledWeeks();
    void bundledRegularSeason();
    void badRows_data();
    void badRows();
    void acceptedText_data();
    void acceptedText();
    void readsFiles();
    void missingFile();
    void invalidUtf8_data();
    void invalidUtf8();
    void unreadableInput_data();
    void unreadableInput();
};

void TestSeason::bundledTeams() {
    const Season s = BundledSeason();
    QCOMPARE(s.teams.size(), size_t{30});
    QSet<QString> abbrevs;
    QMap<int, int> perDivision;
    // Stricter than the parser, which allows up to 5 characters. Capitals only also means that the
    // exact comparison in the set below is enough to find duplicates.
    const QRegularExpression abbrevForm(QStringLiteral("^[A-Z]{2,3}$"));
    for (size_t i = 0; i < s.teams.size(); ++i) {
        const SeasonTeam& t = s.teams[i];
        // Ids without gaps in list order allow teams[id - 1] as a lookup, which
        // bundledRegularSeason() relies on.
        QCOMPARE(t.TeamId, qint16(i + 1));
        // Ids run by division, five to a division, AFC East to NFC West: the standings show
        // the teams in this order.
        QCOMPARE(t.DivisionId, qint16(i / 5 + 1));
        // Divisions 1 to 3 belong to conference 1 and 4 to 6 to conference 2. For example, index
        // 14 is team 15 in division 3, and index 15 is team 16 in division 4.
        QCOMPARE(t.ConferenceId, qint16(t.DivisionId <= 3 ? 1 : 2));
        QVERIFY2(abbrevForm.match(t.TeamAbbrev).hasMatch(), qPrintable(t.TeamAbbrev));
        QVERIFY(!abbrevs.contains(t.TeamAbbrev));
        abbrevs.insert(t.TeamAbbrev);
        QVERIFY(!t.TeamCity.isEmpty());
        QVERIFY(!t.TeamName.isEmpty());
        ++perDivision[t.DivisionId];
    }
    QCOMPARE(int(perDivision.size()), 6);
    for (int count : perDivision) {
        QCOMPARE(count, 5);
    }
}

void TestSeason::bundledWeeks() {
    const Season s = BundledSeason();
    // The map sorts by week, so the loop below meets the weeks in order and can compare each
    // Sunday with the one before, whatever order the games have in the list.
    QMap<int, std::vector<SeasonGame>> weeks;
    for (const SeasonGame& g : s.games) {
        weeks[g.WeekId].push_back(g);
    }
    // 21 different whole numbers from 1 to 21 leave no room for a gap, so size, first and last key
    // are enough.
    QCOMPARE(int(weeks.size()), 21);
    QCOMPARE(weeks.firstKey(), 1);
    QCOMPARE(weeks.lastKey(), 21);

    // Stays invalid until the first week has been read; that week has no earlier Sunday and is
    // checked for its year instead.
    QDate previousSunday;
    for (auto it = weeks.cbegin(); it != weeks.cend(); ++it) {
        const int week = it.key();
        std::vector<SeasonGame> games = it.value();
        const int n = static_cast<int>(games.size());
        // 30 teams can fill at most 15 games. With 13 games, 4 teams have the week off.
        QVERIFY2(n >= 13 && n <= 15,
                 qPrintable(QStringLiteral("week %1: %2 games").arg(week).arg(n)));
        std::sort(games.begin(), games.end(),
                  [](const SeasonGame& a, const SeasonGame& b) { return a.GameId < b.GameId; });
        // All games but the last are numbered from 1 without gaps, and the last takes 15 however
        // many there are. A week of 13 games uses 1 to 12 and 15.
        for (int k = 0; k < n - 1; ++k) {
            QCOMPARE(games[k].GameId, qint16(k + 1));
        }
        QCOMPARE(games.back().GameId, qint16(15));

        // Sunday games at 13:00 or 16:00, early ones first; the Monday night game at 21:00 the
        // day after; weeks one week apart.
        const QDate sunday = Kickoff(games.front()).date();
        QCOMPARE(sunday.dayOfWeek(), int(Qt::Sunday));
        if (previousSunday.isValid()) {
            QCOMPARE(previousSunday.daysTo(sunday), 7);
        } else {
            QCOMPARE(sunday.year(), 1996);
        }
        previousSunday = sunday;
        // Midnight lets the first game pass. From then on the time may not go back, so a 13:00
        // game after a 16:00 one fails.
        QTime last(0, 0);
        for (int k = 0; k < n - 1; ++k) {
            const QDateTime kickoff = Kickoff(games[k]);
            QCOMPARE(kickoff.date(), sunday);
            QVERIFY2(kickoff.time() == QTime(13, 0) || kickoff.time() == QTime(16, 0),
                     qPrintable(games[k].GameDay));
            QVERIFY(kickoff.time() >= last);
            last = kickoff.time();
        }
        // Comparing date and time together ties the game to the Monday of this same week, not just
        // to any Monday.
        QCOMPARE(Kickoff(games.back()), QDateTime(sunday.addDays(1), QTime(21, 0)));

        // A new set for each week: a team may play every week but only once in each, at home or
        // away.
        QSet<int> playing;
        for (const SeasonGame& g : games) {
            QVERIFY(g.AwayId != g.HomeId);
            QVERIFY2(!playing.contains(g.AwayId) && !playing.contains(g.HomeId),
                     qPrintable(QStringLiteral("week %1, game %2").arg(week).arg(g.GameId)));
            playing << g.AwayId << g.HomeId;
        }
    }
}

void TestSeason::bundledRegularSeason() {
    const Season s = BundledSeason();
    QMap<int, int> played;
    // The key keeps the direction, so a game of 1 at 2 and one of 2 at 1 are counted apart.
    QMap<std::pair<int, int>, int> meetings;  // (away, home) -> count
    for (const SeasonGame& g : s.games) {
        // Weeks 1 to 4 stay out of the counts of games and meetings; bundledWeeks() still checks
        // their layout.
        if (g.WeekId >= 5) {
            ++played[g.AwayId];
            ++played[g.HomeId];
            ++meetings[{g.AwayId, g.HomeId}];
        }
    }
    // A team without a game would have no entry here and would escape the loop below, so the
    // number of teams is checked first.
    QCOMPARE(int(played.size()), 30);
    for (auto it = played.cbegin(); it != played.cend(); ++it) {
        QVERIFY2(it.value() == 15 || it.value() == 16,
                 qPrintable(QStringLiteral("team %1: %2 games").arg(it.key()).arg(it.value())));
    }
    // Division rivals meet twice, once at each ground; no other pairing repeats.
    auto division = [&](int id) { return s.teams[id - 1].DivisionId; };
    // Starting b at a + 1 takes each pair once. For a pair, "there" counts games with a away and
    // "back" those with b away; value() gives 0 for a pairing that never took place.
    for (int a = 1; a <= 30; ++a) {
        for (int b = a + 1; b <= 30; ++b) {
            const int there = meetings.value({a, b}), back = meetings.value({b, a});
            if (division(a) == division(b)) {
                QCOMPARE(there, 1);
                QCOMPARE(back, 1);
            } else {
                QVERIFY(there + back <= 1);
            }
        }
    }
}

// Each row puts a fault into one of the two texts and leaves the other valid. The "where" text
// must begin the message and "what" may stand anywhere in it.
void TestSeason::badRows_data() {
    QTest::addColumn<QString>("teams");
    QTest::addColumn<QString>("games");
    QTest::addColumn<QString>("where");  // the start of the message
    QTest::addColumn<QString>("what");   // a word the message must hold

    // Builds the expected start of the message from the same line number that is replaced, so the
    // two cannot drift apart.
    const auto team = [](const char* name, int line, const QString& row, const QString& what) {
        QTest::newRow(name) << WithLine(kTeams, line, row) << kGames
                            << QStringLiteral("TEAMS.csv: line %1: ").arg(line) << what;
    };
    const auto game = [](const char* name, int line, const QString& row, const QString& what) {
        QTest::newRow(name) << kTeams << WithLine(kGames, line, row)
                            << QStringLiteral("GAMES.csv: line %1: ").arg(line) << what;
    };

    team("teams header", 1,
         QStringLiteral("TeamId,City,TeamName,TeamAbbrev,DivisionId,ConferenceId"),
         QStringLiteral("header"));
    QTest::newRow("teams empty file")
        << QString() << kGames << QStringLiteral("TEAMS.csv: line 1: ") << QStringLiteral("header");
    QTest::newRow("teams header only")
        << kTeams.section(u'\n', 0, 0) << kGames << QStringLiteral("TEAMS.csv: line 2: ")
        << QStringLiteral("no teams");
    team("too few fields", 3, QStringLiteral("2,Miami,Dolphins,MIA,1"), QStringLiteral("5 fields"));
    team("too many fields", 3, QStringLiteral("2,Miami,Dolphins,MIA,1,1,x"),
         QStringLiteral("7 fields"));
    // Without quotes the comma splits the city in two and makes 7 fields. The same city in quotes
    // is accepted, see acceptedText_data().
    team("comma in unquoted city", 2, QStringLiteral("1,Buffalo, NY,Bills,BUF,1,1"),
         QStringLiteral("7 fields"));
    // An empty line counts as an error only between rows; at the end of the text it is ignored.
    team("empty line inside", 3, QString(), QStringLiteral("empty"));
    team("unclosed quote", 3, QStringLiteral("2,\"Miami,Dolphins,MIA,1,1"),
         QStringLiteral("closing quote"));
    team("text after quote", 3, QStringLiteral("2,\"Miami\"x,Dolphins,MIA,1,1"),
         QStringLiteral("closing quote"));
    team("TeamId 0", 3, QStringLiteral("0,Miami,Dolphins,MIA,1,1"), QStringLiteral("TeamId"));
    team("TeamId 254", 3, QStringLiteral("254,Miami,Dolphins,MIA,1,1"), QStringLiteral("TeamId"));
    team("TeamId text", 3, QStringLiteral("two,Miami,Dolphins,MIA,1,1"), QStringLiteral("TeamId"));
    team("TeamId empty", 3, QStringLiteral(",Miami,Dolphins,MIA,1,1"), QStringLiteral("TeamId"));
    team("TeamId fraction", 3, QStringLiteral("2.5,Miami,Dolphins,MIA,1,1"),
         QStringLiteral("TeamId"));
    team("TeamId twice", 4, QStringLiteral("1,Dallas,Cowboys,DAL,4,2"), QStringLiteral("line 2"));
    team("TeamAbbrev empty", 3, QStringLiteral("2,Miami,Dolphins,,1,1"),
         QStringLiteral("TeamAbbrev"));
    team("TeamAbbrev twice", 5, QStringLiteral("4,New York,Giants,DAL,4,2"),
         QStringLiteral("line 4"));
    // A pick names its team in any letter case: abbreviations must differ in more than that.
    team("TeamAbbrev twice in another case", 5, QStringLiteral("4,New York,Giants,dal,4,2"),
         QStringLiteral("TeamAbbrev \"dal\" is already used on line 4"));
    team("TeamAbbrev twice in mixed case", 3, QStringLiteral("2,Miami,Dolphins,bUf,1,1"),
         QStringLiteral("TeamAbbrev \"bUf\" is already used on line 2"));
    // Blanks at the ends do not make an abbreviation different, even inside quotes, where a city
    // would keep them.
    team("TeamAbbrev twice with blanks", 3, QStringLiteral("2,Miami,Dolphins,\" BUF \",1,1"),
         QStringLiteral("is already used on line 2"));
    team("TeamAbbrev only blanks", 3, QStringLiteral("2,Miami,Dolphins,\"  \",1,1"),
         QStringLiteral("TeamAbbrev is empty"));
    team("DivisionId 0", 3, QStringLiteral("2,Miami,Dolphins,MIA,0,1"),
         QStringLiteral("DivisionId"));
    team("DivisionId 7", 3, QStringLiteral("2,Miami,Dolphins,MIA,7,2"),
         QStringLiteral("DivisionId"));
    team("ConferenceId 3", 3, QStringLiteral("2,Miami,Dolphins,MIA,1,3"),
         QStringLiteral("ConferenceId"));
    // This row and the next test the border from both sides: division 3 is the last of conference
    // 1, division 4 the first of conference 2.
    team("AFC division in NFC", 3, QStringLiteral("2,Miami,Dolphins,MIA,3,2"),
         QStringLiteral("DivisionId 3"));
    team("NFC division in AFC", 4, QStringLiteral("3,Dallas,Cowboys,DAL,4,1"),
         QStringLiteral("DivisionId 4"));

    // Texts that reach every report and window: no control characters, no longer than stored.
    team("CR in a quoted city", 3, QStringLiteral("2,\"Mia\rmi\",Dolphins,MIA,1,1"),
         QStringLiteral("TeamCity \"Mia?mi\" holds a control character"));
    // U+2028 starts a new line in many displays. The message puts a question mark in its place, so
    // quoting the bad value cannot break up the message itself.
    team("line separator in a name", 3, QStringLiteral("2,Miami,\"TOTAL\u2028WINNER\",MIA,1,1"),
         QStringLiteral("TeamName \"TOTAL?WINNER\" holds a control character"));
    team("tab in a quoted name", 3, QStringLiteral("2,Miami,\"Dol\tphins\",MIA,1,1"),
         QStringLiteral("TeamName \"Dol?phins\" holds a control character"));
    team("escape in a city", 3, QStringLiteral("2,Mi\x1b[2Jami,Dolphins,MIA,1,1"),
         QStringLiteral("TeamCity \"Mi?[2Jami\" holds a control character"));
    // The NUL stands in the middle, and the expected "MI?A" shows that neither reading nor quoting
    // stops at it.
    team("NUL in an abbreviation", 3,
         QStringLiteral("2,Miami,Dolphins,MI") + QChar(0) + QStringLiteral("A,1,1"),
         QStringLiteral("TeamAbbrev \"MI?A\" holds a control character"));
    // U+202E is a formatting character that reverses the display of the text after it. It is
    // refused with the same message as true control characters.
    team("right-to-left override", 3, QStringLiteral("2,\u202Eimaim,Dolphins,MIA,1,1"),
         QStringLiteral("TeamCity \"?imaim\" holds a control character"));
    team("C1 control", 3, QStringLiteral("2,Miami,Dol\u0085phins,MIA,1,1"),
         QStringLiteral("TeamName \"Dol?phins\" holds a control character"));
    team("noncharacter U+FFFF", 3, QStringLiteral("2,Miami,Dol\uFFFFphins,MIA,1,1"),
         QStringLiteral("TeamName \"Dol?phins\" holds a control character"));
    // This character takes two UTF-16 units in a QString, yet the message must show a single
    // question mark: the check works on whole characters.
    team("noncharacter beyond U+FFFF", 3, QStringLiteral("2,Mi\U0001FFFEami,Dolphins,MIA,1,1"),
         QStringLiteral("TeamCity \"Mi?ami\" holds a control character"));
    team("city of 21", 3, QStringLiteral("2,%1,Dolphins,MIA,1,1").arg(QString(21, u'c')),
         QStringLiteral("TeamCity \"%1\" is longer than 20 characters").arg(QString(21, u'c')));
    team("name of 21", 3, QStringLiteral("2,Miami,%1,MIA,1,1").arg(QString(21, u'n')),
         QStringLiteral("is longer than 20 characters"));
    team("abbreviation of 6", 3, QStringLiteral("2,Miami,Dolphins,MIAMIA,1,1"),
         QStringLiteral("TeamAbbrev \"MIAMIA\" is longer than 5 characters"));
    // A name of 201 characters also breaks the limit of 20. The expected message shows that the
    // general field limit is tested first.
    team("field of 201", 3, QStringLiteral("2,Miami,%1,MIA,1,1").arg(QString(201, u'n')),
         QStringLiteral("field 3 is longer than 200 characters"));
    // The row also has 7 fields, one of them far too long. Only the length of the line is
    // reported, so it is tested before the line is split up.
    team("line of 1001", 3, QStringLiteral("2,Miami,Dolphins,MIA,1,1,") + QString(1000, u'x'),
         QStringLiteral("the line is longer than 1000 characters"));
    // A long value is quoted short in the message.
    team("long TeamId quoted short", 3,
         QStringLiteral("%1,Miami,Dolphins,MIA,1,1").arg(QString(150, u'9')),
         QStringLiteral("TeamId \"%1...\" is not a whole number").arg(QString(60, u'9')));
    QTest::newRow("more than 10000 lines")
        << kTeams + QStringLiteral("2,Miami,Dolphins,MIA,1,1\n").repeated(10000) << kGames
        << QStringLiteral("TEAMS.csv: line 10001: ")
        << QStringLiteral("the file has more than 10000 lines");

    // The two team columns are swapped. Accepting such a header would turn every home game into an
    // away game without any other sign.
    game("games header", 1, QStringLiteral("WeekId,GameId,GameDay,HomeAbbrev,AwayAbbrev"),
         QStringLiteral("header"));
    QTest::newRow("games empty file")
        << kTeams << QString() << QStringLiteral("GAMES.csv: line 1: ") << QStringLiteral("header");
    game("games too few fields", 3, QStringLiteral("5,15,1996-09-02 21:00,DAL"),
         QStringLiteral("4 fields"));
    game("WeekId 0", 2, QStringLiteral("0,1,1996-09-01 13:00,BUF,MIA"), QStringLiteral("WeekId"));
    game("WeekId 22", 2, QStringLiteral("22,1,1996-09-01 13:00,BUF,MIA"), QStringLiteral("WeekId"));
    game("GameId 0", 2, QStringLiteral("5,0,1996-09-01 13:00,BUF,MIA"), QStringLiteral("GameId"));
    game("GameId 16", 2, QStringLiteral("5,16,1996-09-01 13:00,BUF,MIA"), QStringLiteral("GameId"));
    game("GameId negative", 2, QStringLiteral("5,-1,1996-09-01 13:00,BUF,MIA"),
         QStringLiteral("GameId"));
    // DAL and NYG are free in week 5 once their own row is replaced, so the repeated GameId 1 is
    // the only fault.
    game("GameId twice", 3, QStringLiteral("5,1,1996-09-01 16:00,DAL,NYG"),
         QStringLiteral("line 2"));
    // The form is right but September has 30 days, so the date must be checked against the
    // calendar and not just by its pattern.
    game("no such day", 2, QStringLiteral("5,1,1996-09-31 13:00,BUF,MIA"),
         QStringLiteral("GameDay"));
    game("no such hour", 2, QStringLiteral("5,1,1996-09-01 25:00,BUF,MIA"),
         QStringLiteral("GameDay"));
    game("date without time", 2, QStringLiteral("5,1,1996-09-01,BUF,MIA"),
         QStringLiteral("GameDay"));
    game("other date form", 2, QStringLiteral("5,1,09/01/1996 13:00,BUF,MIA"),
         QStringLiteral("GameDay"));
    game("unknown away team", 2, QStringLiteral("5,1,1996-09-01 13:00,XYZ,MIA"),
         QStringLiteral("AwayAbbrev \"XYZ\""));
    // The comma at the end still makes a fifth, empty field. The error is therefore about
    // HomeAbbrev and not about the number of fields.
    game("unknown home team", 2, QStringLiteral("5,1,1996-09-01 13:00,BUF,"),
         QStringLiteral("HomeAbbrev"));
    game("team plays itself", 2, QStringLiteral("5,1,1996-09-01 13:00,BUF,BUF"),
         QStringLiteral("itself"));
    game("team twice in a week", 3, QStringLiteral("5,15,1996-09-02 21:00,DAL,BUF"),
         QStringLiteral("BUF already plays in week 5 on line 2"));
    game("away team twice in a week", 3, QStringLiteral("5,15,1996-09-02 21:00,MIA,NYG"),
         QStringLiteral("MIA already plays in week 5"));

    // The game ids of a week are checked once every row has been read.
    QTest::newRow("two games without 15")
        << kTeams << WithLine(kGames, 3, QStringLiteral("5,2,1996-09-01 16:00,DAL,NYG"))
        << QStringLiteral("GAMES.csv: week 5: ")
        << QStringLiteral("a week of 2 games uses GameIds 1 and 15, but line 3 has GameId 2");
    // A week with a single game has just the Monday night game, so its only valid id is 15. The
    // date plays no part in this message.
    QTest::newRow("one game not 15")
        << kTeams << WithLine(kGames, 4, QStringLiteral("6,1,1996-09-08 13:00,MIA,BUF"))
        << QStringLiteral("GAMES.csv: week 6: ")
        << QStringLiteral("a week of 1 game uses GameId 15, but line 4 has GameId 1");
    // The new row comes after week 6 but belongs to week 5, so a week's rows need not stand
    // together. GB and DEN are the two teams still free in that week. Ids 1, 3 and 15 leave out 2,
    // and the row with 3 is blamed.
    QTest::newRow("gap in the ids")
        << kTeams << WithLine(kGames, 5, QStringLiteral("5,3,1996-09-01 16:00,GB,DEN"))
        << QStringLiteral("GAMES.csv: week 5: ")
        << QStringLiteral("a week of 3 games uses GameIds 1, 2 and 15, but line 5 has GameId 3");
}

void TestSeason::badRows() {
    QFETCH(QString, teams);
    QFETCH(QString, games);
    QFETCH(QString, where);
    QFETCH(QString, what);
    const QString refusal = Refusal(teams, games);
    // Joins number and start of message just as Refusal() does, so error kind, file and line are
    // checked in one comparison.
    QVERIFY2(refusal.startsWith(QStringLiteral("%1|%2").arg(Err::InvalidCall).arg(where)),
             qPrintable(refusal));
    QVERIFY2(refusal.contains(what), qPrintable(refusal));
}

// Every row must read as the same 6 teams and 3 games. Only the city of team 1 may differ, so it
// has a column of its own.
void TestSeason::acceptedText_data() {
    QTest::addColumn<QString>("teams");
    QTest::addColumn<QString>("games");
    QTest::addColumn<QString>("city");  // TeamCity of team 1

    QString crlfTeams = kTeams, crlfGames = kGames;
    crlfTeams.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    crlfGames.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString bom(QChar(0xFEFF));

    QTest::newRow("plain") << kTeams << kGames << QStringLiteral("Buffalo");
    QTest::newRow("CR LF") << crlfTeams << crlfGames << QStringLiteral("Buffalo");
    // Also mixes line ends between the files: the teams use LF and the games CR LF.
    QTest::newRow("byte order mark")
        << bom + kTeams << bom + crlfGames << QStringLiteral("Buffalo");
    QTest::newRow("no last line end")
        << kTeams.chopped(1) << kGames.chopped(1) << QStringLiteral("Buffalo");
    // The last line added to the games holds a single blank, so a line of blanks at the end counts
    // as empty.
    QTest::newRow("empty lines at the end")
        << kTeams + QStringLiteral("\n\n") << crlfGames + QStringLiteral("\r\n \r\n")
        << QStringLiteral("Buffalo");
    QTest::newRow("quoted comma") << WithLine(kTeams, 2,
                                              QStringLiteral("1,\"Buffalo, NY\",\"Bills\",BUF,1,1"))
                                  << kGames << QStringLiteral("Buffalo, NY");
    // Inside quotes a doubled quote stands for one quote character.
    QTest::newRow("quoted quote")
        << WithLine(kTeams, 2, QStringLiteral("1,\"The \"\"Queen\"\" City\",Bills,BUF,1,1"))
        << kGames << QStringLiteral("The \"Queen\" City");
    // Blanks outside the quotes are dropped, those inside are kept: the city stays " Buffalo "
    // while the unquoted BUF loses its blanks. Quoted numbers are read as numbers.
    QTest::newRow("quoted numbers and blanks")
        << WithLine(kTeams, 2, QStringLiteral("\"1\", \" Buffalo \" ,Bills, BUF ,1,1"))
        << WithLine(kGames, 2, QStringLiteral("\"5\",1,\"1996-09-01 13:00\",BUF,MIA"))
        << QStringLiteral(" Buffalo ");
}

void TestSeason::acceptedText() {
    QFETCH(QString, teams);
    QFETCH(QString, games);
    QFETCH(QString, city);
    Season s;
    try {
        s = ParseSeason(teams, games);
    } catch (const GavError& e) {
        // QFAIL leaves the test at once, so the checks below never run on an empty season.
        QFAIL(qPrintable(e.description()));
    }
    QCOMPARE(s.teams.size(), size_t{6});
    QCOMPARE(s.teams[0].TeamId, qint16(1));
    QCOMPARE(s.teams[0].TeamCity, city);
    QCOMPARE(s.teams[0].TeamName, QStringLiteral("Bills"));
    QCOMPARE(s.teams[0].TeamAbbrev, QStringLiteral("BUF"));
    QCOMPARE(s.teams[3].TeamCity, QStringLiteral("New York"));
    QCOMPARE(s.teams[3].DivisionId, qint16(4));
    QCOMPARE(s.teams[3].ConferenceId, qint16(2));

    QCOMPARE(s.games.size(), size_t{3});
    const SeasonGame& first = s.games[0];
    QCOMPARE(first.WeekId, qint16(5));
    QCOMPARE(first.GameId, qint16(1));
    QCOMPARE(first.GameDay, QStringLiteral("1996-09-01 13:00"));
    // The file names teams by abbreviation; the parser turns them into ids, here BUF into 1 and
    // MIA into 2.
    QCOMPARE(first.AwayId, qint16(1));
    QCOMPARE(first.HomeId, qint16(2));
    // Games keep the order of the file, so index 2 is the single game of week 6.
    const SeasonGame& monday = s.games[2];
    QCOMPARE(monday.WeekId, qint16(6));
    QCOMPARE(monday.GameId, qint16(15));
    QCOMPARE(monday.AwayId, qint16(2));
    QCOMPARE(monday.HomeId, qint16(1));
}

void TestSeason::readsFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file is closed when f goes out of scope, so the bytes are on disk before
    // ReadSeasonFiles() opens it. Writing the same name again replaces the old content.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // UTF-8 with a byte order mark, as spreadsheet programs save it.
    write(QStringLiteral("nfl96-teams.csv"),
          "\xEF\xBB\xBF" + WithLine(kTeams, 3, QStringLiteral("2,Miami,Dolphins,MIA,1,1"))
                               .replace(QStringLiteral("Buffalo"), QStringLiteral("Montr\u00e9al"))
                               .toUtf8());
    write(QStringLiteral("nfl96-games.csv"), kGames.toUtf8());
    const Season s = ReadSeasonFiles(dir.filePath(QStringLiteral("nfl96-teams.csv")),
                                     dir.filePath(QStringLiteral("nfl96-games.csv")));
    QCOMPARE(s.teams.size(), size_t{6});
    // The accented letter shows that the bytes were decoded as UTF-8. The mark before the header
    // must be skipped, or the header would not match.
    QCOMPARE(s.teams[0].TeamCity, QStringLiteral("Montr\u00e9al"));
    QCOMPARE(s.games.size(), size_t{3});

    // A bad row names the file by its own name.
    write(QStringLiteral("nfl96-games.csv"),
          WithLine(kGames, 4, QStringLiteral("6,15,1996-09-09,MIA,BUF")).toUtf8());
    try {
        ReadSeasonFiles(dir.filePath(QStringLiteral("nfl96-teams.csv")),
                        dir.filePath(QStringLiteral("nfl96-games.csv")));
        QFAIL("a bad games file was accepted");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::InvalidCall);
        // The message starts with the file's own name without its folder, not with the GAMES.csv
        // that ParseSeason() uses for plain text.
        QVERIFY2(e.description().startsWith(QStringLiteral("nfl96-games.csv: line 4: GameDay")),
                 qPrintable(e.description()));
    }
}

void TestSeason::missingFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile teams(dir.filePath(QStringLiteral("TEAMS.csv")));
    QVERIFY(teams.open(QIODevice::WriteOnly));
    teams.write(kTeams.toUtf8());
    // Closing writes out the buffered text. A complete teams file leaves the absent games file as
    // the only reason to fail.
    teams.close();
    const QString missing = dir.filePath(QStringLiteral("GAMES.csv"));
    try {
        ReadSeasonFiles(teams.fileName(), missing);
        QFAIL("a missing games file was accepted");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::FileNotFound);
        // The full path is expected here, unlike in messages about a bad row, as the reader must
        // know where the file was looked for.
        QVERIFY2(e.description().contains(QDir::toNativeSeparators(missing)),
                 qPrintable(e.description()));
    }
}

void TestSeason::invalidUtf8_data() {
    // The inputs are bytes and not QString, because a QString could not hold the faulty sequences
    // unchanged.
    QTest::addColumn<QByteArray>("teams");
    QTest::addColumn<QByteArray>("games");
    QTest::addColumn<QString>("message");

    const QByteArray teams = kTeams.toUtf8();
    const QByteArray games = kGames.toUtf8();
    // The bytes of the file with those of line `line` (1-based) replaced.
    const auto withLine = [](const QByteArray& text, int line, const QByteArray& bytes) {
        // The empty piece after the last line feed is kept here, so joining the pieces restores
        // the line end of the file.
        QList<QByteArray> lines = text.split('\n');
        lines[line - 1] = bytes;
        return lines.join('\n');
    };
    // The literal is split after \xe9 because the letter a that follows is a hex digit and would
    // be read as part of the escape. The same holds for the b and c in the rows below.
    QTest::newRow("Latin-1 letter in a city")
        << withLine(teams, 3,
                    "2,Montr\xe9"
                    "al,Dolphins,MIA,1,1")
        << games << "TEAMS.csv: line 3: the line is not valid UTF-8 text";
    // Two abbreviations that would both read as U+FFFD and pass for one team twice.
    QTest::newRow("stray continuation bytes in abbreviations")
        << withLine(withLine(teams, 2, "1,Buffalo,Bills,\x80,1,1"), 3, "2,Miami,Dolphins,\x81,1,1")
        << games << "TEAMS.csv: line 2: the line is not valid UTF-8 text";
    // C0 AF spells a slash in two bytes. UTF-8 allows only the shortest form, so a decoder must
    // refuse it.
    QTest::newRow("overlong slash")
        << withLine(teams, 4,
                    "3,Dallas,Cow\xc0\xaf"
                    "boys,DAL,4,2")
        << games << "TEAMS.csv: line 4: the line is not valid UTF-8 text";
    // ED A0 80 would decode to U+D800, half of a surrogate pair, which is not a character and may
    // not appear in UTF-8.
    QTest::newRow("encoded surrogate")
        << withLine(teams, 7,
                    "6,Denver,Bron\xed\xa0\x80"
                    "cos,DEN,3,1")
        << games << "TEAMS.csv: line 7: the line is not valid UTF-8 text";
    // E2 82 opens a sequence of three bytes and the file ends before the third. The row has no
    // line end, so the unfinished sequence must still be noticed when the input runs out.
    QTest::newRow("sequence cut at the end of the file")
        << teams + "7,Tampa,Bucs,T\xe2\x82" << games
        << "TEAMS.csv: line 8: the line is not valid UTF-8 text";
    QTest::newRow("bad byte in a games line after CR LF lines")
        << teams << QByteArray(games).replace("\n", "\r\n").replace("DAL,NYG", "DAL,NY\xff")
        << "GAMES.csv: line 3: the line is not valid UTF-8 text";
}

void TestSeason::invalidUtf8() {
    QFETCH(QByteArray, teams);
    QFETCH(QByteArray, games);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("TEAMS.csv"), teams);
    write(QStringLiteral("GAMES.csv"), games);
    try {
        ReadSeasonFiles(dir.filePath(QStringLiteral("TEAMS.csv")),
                        dir.filePath(QStringLiteral("GAMES.csv")));
        QFAIL("a file that is not UTF-8 was accepted");
    } catch (const GavError& e) {
        QCOMPARE(e.number(), Err::InvalidCall);
        // Compares the whole message, so the faulty bytes themselves may not be quoted in it.
        QCOMPARE(e.description(), message);
    }
}

void TestSeason::unreadableInput_data() {
    QTest::addColumn<QString>("games");  // the games file given; made by unreadableInput()
    QTest::addColumn<QString>("message");

    // A name that starts with a slash is used as it stands; the others are created in the
    // temporary folder. This device never ends, so reading it whole would not finish.
    QTest::newRow("an endless device") << "/dev/zero"
                                       << "/dev/zero is not a regular file and cannot be read.";
    QTest::newRow("a fifo") << "fifo"
                            << "is not a regular file and cannot be read.";
    QTest::newRow("a folder") << "folder"
                              << "is not a regular file and cannot be read.";
    QTest::newRow("90 MB of games") << "big.csv"
                                    << "is larger than 1024 KB: not a file of this kind.";
}

void TestSeason::unreadableInput() {
    QFETCH(QString, games);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile teams(dir.filePath(QStringLiteral("TEAMS.csv")));
    QVERIFY(teams.open(QIODevice::WriteOnly));
    teams.write(kTeams.toUtf8());
    teams.close();
    // Opening a fifo for reading normally waits for a writer, and none exists here. The kind of
    // file must be checked before such an open, or the test would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    {
        // A sparse file: 90 MB long without taking the disk.
        QFile big(dir.filePath(QStringLiteral("big.csv")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(kGames.toUtf8());
        // 90LL << 20 is 94371840 bytes, far above the limit of 1024 KB. The file begins with valid
        // games, so its size is the only reason to refuse it.
        QVERIFY(big.resize(90LL << 20));
    }
    const QString path = games.startsWith(u'/') ? games : dir.filePath(games);
    try {
        ReadSeasonFiles(teams.fileName(), path);
        QFAIL("an unreadable games file was accepted");
    } catch (const GavError& e) {
        // These files exist but may not be read, which has its own number: neither FileNotFound
        // nor the InvalidCall of bad content.
        QCOMPARE(e.number(), Err::FileAccess);
        QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        // Keeps the message short enough to show, and makes sure that no content of the file has
        // slipped into it.
        QVERIFY2(e.description().size() < 200, qPrintable(e.description()));
    }
}

// Runs the slots with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestSeason)
#include "tst_season.moc"
