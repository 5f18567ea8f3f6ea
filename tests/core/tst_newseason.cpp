#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>
#include <memory>

#include "app/DBUtil.h"
#include "app/Login.h"
#include "app/NewSeason.h"
#include "app/SeasonHistory.h"
#include "core/tst_rel_support.h"
#include "model/CWeek.h"
#include "model/Pool.h"
#include "store/PgConnection.h"
#include "store/PgSchema.h"
#include "store/Season.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/SqliteFile.h"

namespace {

using Contents = QMap<QString, QStringList>;

const QString kData = QStringLiteral(GAV_TEST_DATA "/cli/");

QString Cell(const QVariant& v) {
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

// Every row of every pool table (the stored queries aside), each table's rows sorted: equal
// contents, the same pool. rows runs a query.
template <typename Rows>
Contents ContentsOf(const Rows& rows) {
    Contents tables;
    for (const QString& table : PgSchema::Tables()) {
        if (table == QLatin1String("QueryDef"))
            continue;
        const QStringList columns = PgSchema::Columns(table);
        QStringList& out = tables[table];
        for (const QVariantList& row : rows(QStringLiteral("SELECT %1 FROM %2")
                                                .arg(columns.join(QStringLiteral(", ")), table))) {
            QStringList cells;
            for (int i = 0; i < columns.size(); ++i)
                cells << Cell(row.value(i));
            out << cells.join(QLatin1Char('|'));
        }
        out.sort();
    }
    return tables;
}

Contents FileContents(const QString& path) {
    SqliteFile db(path, SqliteFile::Mode::ReadOnly);
    return ContentsOf([&](const QString& sql) {
        QList<QVariantList> found;
        if (!db.Exec(sql, {}, &found))
            found = {QVariantList{QStringLiteral("cannot be read: ") + db.Error()}};
        return found;
    });
}

Contents ServerContents(const QString& conninfo, const QString& schema) {
    PgConnection db;
    db.Open(conninfo + QStringLiteral(" options='-c search_path=%1'").arg(schema));
    return ContentsOf([&](const QString& sql) {
        QList<QVariantList> found;
        for (PgRows r = db.Query(sql); !r.Eof(); r.MoveNext()) {
            QVariantList row;
            for (int i = 0; i < r.FieldCount(); ++i)
                row << r.Value(i);
            found << row;
        }
        return found;
    });
}

QString Hash(const QString& password) {
    CPlayer p;
    p.Password(password);
    return p.PasswordHash();
}

}  // namespace

// The next season of a pool: what stays, what starts anew, the kept copy of the finished season
// and its history, the questions, and the step cut off at random moments in a second process.
class TestNewSeason : public QObject {
    Q_OBJECT

    // A pool whose season (the small test season) was played to its end: weeks 5 and 21
    // Finished with sheets, corrections, year sheets, winners and standings; three players with
    // passwords, Ann the manager; rating points; a master password of its own.
    std::unique_ptr<PoolFixture> finishedPool(qint16 lastWeekStatus = WeekStatusCode::Finished) {
        auto fx = std::make_unique<PoolFixture>();
        Schema::InstallSeason(fx->db(), ReadSeasonFiles(kData + QStringLiteral("teams.csv"),
                                                        kData + QStringLiteral("games.csv")));
        fx->setRules({{QStringLiteral("Spread"), -1}});
        fx->insert(QStringLiteral("RatingPoints"),
                   {{QStringLiteral("Rating"), 1}, {QStringLiteral("Points"), 2.5}});
        fx->insert(QStringLiteral("RatingPoints"),
                   {{QStringLiteral("Rating"), 2}, {QStringLiteral("Points"), 4.0}});
        fx->addPlayer(1, QStringLiteral("Ann"), QStringLiteral("Boss"), true);
        fx->addPlayer(2, QStringLiteral("Bob"), QStringLiteral("Smith"));
        fx->addPlayer(3, QStringLiteral("Cat"), QStringLiteral("Jones"), false, true);
        const char* passwords[] = {"annpw", "bobpw", "catpw"};
        for (int id = 1; id <= 3; ++id)
            fx->exec(QStringLiteral("UPDATE Player SET Password = ?, PhoneExt = ?, Email = ?, "
                                    "WeekResultsViewed = 21 WHERE PlayerId = ?"),
                     {Hash(QLatin1String(passwords[id - 1])), QStringLiteral("x%1").arg(id),
                      QStringLiteral("p%1@office").arg(id), id});
        fx->db().SetSetting(MasterPassword::kSettingName, Hash(QStringLiteral("BADGER")));
        for (qint16 w : {qint16(5), qint16(21)}) {
            fx->setWeekStatus(w, w == 21 ? lastWeekStatus : WeekStatusCode::Finished);
            for (int id = 1; id <= 3; ++id)
                fx->addSheet(
                    w, id, Picks::Blank(), Picks::Blank(),
                    {{QStringLiteral("Rank"), id}, {QStringLiteral("CorrectCount"), 3 - id}});
            fx->addCorrectionSheet(w, Picks::Blank(), 40);
        }
        for (int id = 1; id <= 3; ++id)
            fx->insert(QStringLiteral("YearSheet"),
                       {{QStringLiteral("PlayerId"), id},
                        {QStringLiteral("WeekId"), 21},
                        {QStringLiteral("Rank"), id == 3 ? 32000 : id},
                        {QStringLiteral("Account"), 10.0 * id},
                        {QStringLiteral("WeeksPlayed"), id == 3 ? 1 : 2}});
        fx->insert(QStringLiteral("YearWinner"),
                   {{QStringLiteral("PlayerId"), 1}, {QStringLiteral("Account"), 60.0}});
        fx->insert(QStringLiteral("YearWinner"),
                   {{QStringLiteral("PlayerId"), 2}, {QStringLiteral("Account"), 30.0}});
        fx->insert(QStringLiteral("TeamStandings"), {{QStringLiteral("WeekId"), 21},
                                                     {QStringLiteral("TeamId"), 1},
                                                     {QStringLiteral("GamePF"), 20},
                                                     {QStringLiteral("GamePA"), 10},
                                                     {QStringLiteral("GameW"), 1},
                                                     {QStringLiteral("GameL"), 0},
                                                     {QStringLiteral("GameT"), 0},
                                                     {QStringLiteral("ConferenceRank"), 1}});
        return fx;
    }

    static Contents PoolContents(PoolFixture& fx) {
        return fx.server() ? ServerContents(fx.conninfo(), QStringLiteral("public"))
                           : FileContents(fx.path());
    }
    static Contents KeptContents(PoolFixture& fx, const QString& kept) {
        return fx.server() ? ServerContents(fx.conninfo(), kept) : FileContents(kept);
    }

    // What the rollover keeps from before: the players (their WeekResultsViewed starts anew),
    // the rules, the rating points and the settings but the list of kept seasons.
    static Contents Kept(Contents c) {
        Contents out;
        for (const char* table : {"Player", "Rules", "RatingPoints"})
            out[QLatin1String(table)] = c.value(QLatin1String(table));
        for (QString& player : out[QStringLiteral("Player")]) {
            QStringList cells = player.split(QLatin1Char('|'));
            cells[6] = QStringLiteral("0");
            player = cells.join(QLatin1Char('|'));
        }
        for (const QString& setting : c.value(QStringLiteral("PoolSetting")))
            if (!setting.startsWith(NewSeason::kKeptSeasonsSetting + QLatin1Char('|')))
                out[QStringLiteral("PoolSetting")] << setting;
        return out;
    }

    // Whether the pool holds the new season: everything that stays as it was before, the bundled
    // season's teams and games, 21 Open weeks, nothing else; kept names the finished season.
    static QString NewSeasonFault(PoolFixture& fx, const Contents& before,
                                  const QString& keptName) {
        const Contents now = PoolContents(fx);
        if (Kept(now) != Kept(before))
            return QStringLiteral("the players, rules, rating points or settings changed");
        for (const char* table :
             {"Sheet", "CorrectionSheet", "YearSheet", "YearWinner", "TeamStandings"})
            if (!now.value(QLatin1String(table)).isEmpty())
                return QStringLiteral("%1 is not empty").arg(QLatin1String(table));
        const Season bundled = BundledSeason();
        if (now.value(QStringLiteral("Game")).size() != static_cast<int>(bundled.games.size()) ||
            now.value(QStringLiteral("Team")).size() != static_cast<int>(bundled.teams.size()))
            return QStringLiteral("not the new season's games and teams");
        if (fx.scalar(QStringLiteral("SELECT COUNT(*) FROM Week WHERE WeekStatus = 1 AND WeekPot "
                                     "IS NULL"))
                .toInt() != 21)
            return QStringLiteral("not 21 new Open weeks");
        const QString list =
            fx.scalar(QStringLiteral("SELECT Value FROM PoolSetting WHERE Name = ?"),
                      {NewSeason::kKeptSeasonsSetting})
                .toString();
        if (list != keptName)
            return QStringLiteral("the kept seasons are \"%1\"").arg(list);
        return {};
    }

    // The kept copy's name as the pool lists it, and where a test reads it.
    static QString KeptName(PoolFixture& fx, int n = 1) {
        const QString suffix = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
        return fx.server() ? QStringLiteral("public_1996") + QString(suffix).replace('-', '_')
                           : QStringLiteral("GAV-1996%1.MDB").arg(suffix);
    }
    static QString KeptWhere(PoolFixture& fx, int n = 1) {
        return fx.server() ? KeptName(fx, n) : QDir(fx.folder()).filePath(KeptName(fx, n));
    }

  private Q_SLOTS:
    // The whole step on a finished season, in the program's own process.
    void rollsOverAFinishedSeason() {
        auto fx = finishedPool();
        const Contents before = PoolContents(*fx);
        Pool pool;
        fx->openPool(pool);
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(1);
        const Season season = BundledSeason();
        ScriptedPrompts p;
        p.expect(QStringLiteral("Start a new season?"), Prompts::Answer::Yes);
        p.expect(QStringLiteral("The new season has started with week 1"));
        const NewSeason::Outcome outcome = NewSeason::Start(pool, season);
        VERIFY_PROMPTS(p);
        QCOMPARE(int(outcome.result), int(NewSeason::Result::Done));
        QCOMPARE(outcome.kept, KeptWhere(*fx));
        QCOMPARE(NewSeasonFault(*fx, before, KeptName(*fx)), QString());
        QCOMPARE(KeptContents(*fx, outcome.kept), before);
        if (!fx->server())
            QVERIFY(!(QFile::permissions(outcome.kept) &
                      (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));

        // The lists in memory are the new season's, and the manager is still logged in.
        QCOMPARE(pool.WeekList.count(), 21);
        QCOMPARE(pool.TeamList.count(), static_cast<int>(season.teams.size()));
        QVERIFY(pool.Player && pool.Player->PlayerId() == 1 && pool.Player->Manager());
        QCOMPARE(pool.WeekList.ItemById(1)->WeekStatus(), WeekStatusCode::Open);
        QCOMPARE(pool.Rules.Spread(), true);

        // Every player logs in with his old password, the master password is the pool's own.
        Pool again;
        fx->openPool(again);
        again.Load();
        const char* passwords[] = {"annpw", "bobpw", "catpw"};
        for (int id = 1; id <= 3; ++id)
            QVERIFY(again.PlayerList.ItemById(id)->CheckPassword(QLatin1String(passwords[id - 1])));
        QVERIFY(again.PlayerList.ItemById(3)->QuikPik());
        QVERIFY(MasterPassword::Check(again.Database, QStringLiteral("badger")));

        // The history: the winners and final ranks, read from the kept copy.
        const std::vector<KeptSeason> history = ReadHistory(again.Database);
        QCOMPARE(history.size(), size_t(1));
        const KeptSeason& kept = history.front();
        QCOMPARE(kept.Error, QString());
        QCOMPARE(kept.Year, QStringLiteral("1996"));
        QCOMPARE(kept.LastWeekId, qint16(21));
        QCOMPARE(kept.Winners.size(), size_t(2));
        QCOMPARE(kept.Winners[0].Name, QStringLiteral("Boss,Ann"));
        QCOMPARE(kept.Winners[0].Prize, 60.0);
        QCOMPARE(kept.Winners[1].PlayerId, 2);
        QCOMPARE(kept.Ranks.size(), size_t(3));
        QCOMPARE(kept.Ranks[0].Rank, qint16(1));
        QVERIFY(!kept.Ranks[2].Ranked);
        CHistoryForm form(again.Database);
        form.Load();
        QCOMPARE(form.SeasonEntries(), QStringList{QStringLiteral("1996 (%1)").arg(KeptName(*fx))});
        QCOMPARE(form.WinnerRows().front(),
                 (QStringList{QStringLiteral("Boss,Ann"), QStringLiteral("$60.00")}));
        QCOMPARE(form.RankRows().back(), (QStringList{QString(), QStringLiteral("Jones,Cat")}));
    }

    // A pool of one shape rolled into a season of another: the pool takes the new season's
    // rows, preseason weeks and division names and none of the old one's; the rating points
    // text follows the rows, keeping the ratings both seasons have.
    void intoTodaysLeagueAndBack() {
        auto fx = finishedPool();
        fx->exec(QStringLiteral("UPDATE Rules SET ConRatingRequired = 15, CRatings = ?"),
                 {QString(15, QChar(7))});
        Pool pool;
        fx->openPool(pool);
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(1);
        const QString divisions =
            QStringLiteral("SELECT COUNT(*) FROM PoolSetting WHERE Name LIKE 'Division%'");
        {
            ScriptedPrompts p;
            p.expect(QStringLiteral("Start a new season?"), Prompts::Answer::Yes);
            p.expect(QStringLiteral("The new season has started"));
            QCOMPARE(int(NewSeason::Start(pool, BundledSeason(QStringLiteral("current"))).result),
                     int(NewSeason::Result::Done));
            VERIFY_PROMPTS(p);
        }
        QCOMPARE(pool.Shape.GameRows, 16);
        QCOMPARE(int(pool.Shape.PreseasonWeeks), 3);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT CRatings FROM Rules")).toString(),
                 QString(15, QChar(7)) + QChar(kEmptyMarker));
        QCOMPARE(fx->scalar(divisions).toInt(), 8);

        // Back to a season of 1996's shape before the new one is finished: nothing of today's
        // shape stays behind.
        {
            ScriptedPrompts p;
            p.expect(QStringLiteral("Start a new season?"), Prompts::Answer::Yes);
            p.expect(QStringLiteral("Week 21, the season's last week, is not finished."),
                     Prompts::Answer::Yes);
            p.expect(QStringLiteral("The new season has started"));
            QCOMPARE(int(NewSeason::Start(pool, BundledSeason()).result),
                     int(NewSeason::Result::Done));
            VERIFY_PROMPTS(p);
        }
        QCOMPARE(pool.Shape.GameRows, 15);
        QCOMPARE(int(pool.Shape.PreseasonWeeks), 4);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM PoolSetting WHERE Name IN "
                                           "('GameRows', 'PreseasonWeeks')"))
                     .toInt(),
                 0);
        QCOMPARE(fx->scalar(divisions).toInt(), 0);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT CRatings FROM Rules")).toString(),
                 QString(15, QChar(7)));
        QCOMPARE(fx->scalar(QStringLiteral("SELECT ConRatingRequired FROM Rules")).toInt(), 15);
    }

    // A pool of 1996's shape, rating r worth r points, rolled over to today's league: 16 rows
    // and 3 preseason weeks; the players and their passwords, the rules, the rating points
    // (their text now a cell a row: rating 16 has no points until the manager gives it some)
    // and the master password stay; the kept copy is the 15-row season as it was, read back
    // (read-only) with its winners.
    void oldPoolIntoTodaysLeague() {
        auto fx = finishedPool();
        QString points;
        for (int r = 1; r <= 15; ++r)
            points += QChar(r);
        fx->exec(QStringLiteral("UPDATE Rules SET ConRating = -1, ConRatingRequired = 15, "
                                "CRatings = ?"),
                 {points});
        const Contents before = PoolContents(*fx);
        QVERIFY(!before.value(QStringLiteral("PoolSetting"))
                     .filter(QRegularExpression(QStringLiteral("^(GameRows|PreseasonWeeks)\\|")))
                     .size());
        Pool pool;
        fx->openPool(pool);
        pool.Load();
        QCOMPARE(pool.Shape, SeasonShape{});
        pool.Player = pool.PlayerList.ItemById(1);
        ScriptedPrompts p;
        p.expect(QStringLiteral("Start a new season?"), Prompts::Answer::Yes);
        p.expect(QStringLiteral("The new season has started with week 1"));
        const NewSeason::Outcome outcome =
            NewSeason::Start(pool, BundledSeason(QStringLiteral("current")));
        VERIFY_PROMPTS(p);
        QCOMPARE(int(outcome.result), int(NewSeason::Result::Done));

        // Today's shape, in memory and for the next copy of the program alike.
        Pool again;
        fx->openPool(again);
        again.Load();
        for (Pool* shaped : {&pool, &again}) {
            QCOMPARE(shaped->Shape.GameRows, 16);
            QCOMPARE(int(shaped->Shape.PreseasonWeeks), 3);
            QCOMPARE(shaped->TeamList.count(), 32);
            QCOMPARE(shaped->Divisions.size(), size_t(8));
            QCOMPARE(shaped->WeekList.ItemById(3)->WeekName(), QStringLiteral("Preseason 3"));
            QCOMPARE(shaped->WeekList.ItemById(4)->WeekName(), QStringLiteral("Week 1"));
            QCOMPARE(shaped->Rules.RatingPoints(15), 15);
            QCOMPARE(shaped->Rules.RatingPoints(16), 0);
            QCOMPARE(int(shaped->Rules.ConRatingRequired()), 15);
        }
        QCOMPARE(fx->scalar(QStringLiteral("SELECT MAX(GameId) FROM Game")).toInt(), 16);

        // What stays: the players (WeekResultsViewed starts anew), the rating points, the rules
        // with their text one cell longer, every setting (the master password's among them)
        // beside the new season's shape and names.
        const Contents now = PoolContents(*fx);
        const Contents kept = Kept(now), was = Kept(before);
        QCOMPARE(kept.value(QStringLiteral("Player")), was.value(QStringLiteral("Player")));
        QCOMPARE(kept.value(QStringLiteral("RatingPoints")),
                 was.value(QStringLiteral("RatingPoints")));
        QCOMPARE(kept.value(QStringLiteral("Rules")).size(), 1);
        QCOMPARE(kept.value(QStringLiteral("Rules")).first(),
                 QString(was.value(QStringLiteral("Rules")).first())
                     .replace(points, points + QChar(kEmptyMarker)));
        const QStringList settings = kept.value(QStringLiteral("PoolSetting"));
        for (const QString& setting : was.value(QStringLiteral("PoolSetting")))
            QVERIFY2(settings.contains(setting), qPrintable(setting));
        static const QRegularExpression shapeSetting(
            QStringLiteral("^(GameRows|PreseasonWeeks|Conference\\d+|Division\\d+)\\|"));
        for (const QString& setting : settings)
            QVERIFY2(was.value(QStringLiteral("PoolSetting")).contains(setting) ||
                         shapeSetting.match(setting).hasMatch(),
                     qPrintable(setting));
        const char* passwords[] = {"annpw", "bobpw", "catpw"};
        for (int id = 1; id <= 3; ++id)
            QVERIFY(again.PlayerList.ItemById(id)->CheckPassword(QLatin1String(passwords[id - 1])));
        QVERIFY(again.PlayerList.ItemById(1)->Manager());
        QVERIFY(MasterPassword::Check(again.Database, QStringLiteral("badger")));

        // The kept copy: the old season whole, 15 rows, no stored shape; read-only.
        QCOMPARE(KeptContents(*fx, outcome.kept), before);
        if (!fx->server())
            QVERIFY(!(QFile::permissions(outcome.kept) &
                      (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)));
        const std::vector<KeptSeason> history = ReadHistory(again.Database);
        QCOMPARE(history.size(), size_t(1));
        QCOMPARE(history.front().Error, QString());
        QCOMPARE(history.front().Year, QStringLiteral("1996"));
        QCOMPARE(history.front().LastWeekId, qint16(21));
        QCOMPARE(history.front().Winners.size(), size_t(2));
        QCOMPARE(history.front().Winners[0].Name, QStringLiteral("Boss,Ann"));
        QCOMPARE(history.front().Winners[0].Prize, 60.0);
        QCOMPARE(history.front().Winners[1].Prize, 30.0);
    }

    // The questions: the second one only when week 21 is not Finished; a No, or a player who
    // is not a manager, changes nothing.
    void questions_data() {
        QTest::addColumn<qint16>("lastWeek");
        QTest::addColumn<qint32>("player");
        QTest::addColumn<QStringList>("answers");  // Y/N for the questions, in order
        QTest::addColumn<int>("result");
        const int done = int(NewSeason::Result::Done);
        const int declined = int(NewSeason::Result::Declined);
        QTest::newRow("finished, No")
            << WeekStatusCode::Finished << 1 << QStringList{"N"} << declined;
        QTest::newRow("week 21 correcting, Yes then No")
            << WeekStatusCode::Correcting << 1 << QStringList{"Y", "N"} << declined;
        QTest::newRow("week 21 open, No")
            << WeekStatusCode::Open << 1 << QStringList{"N"} << declined;
        QTest::newRow("week 21 locked, Yes and Yes")
            << WeekStatusCode::Locked << 1 << QStringList{"Y", "Y"} << done;
        QTest::newRow("not a manager")
            << WeekStatusCode::Finished << 2 << QStringList() << int(NewSeason::Result::Refused);
    }
    void questions() {
        QFETCH(qint16, lastWeek);
        QFETCH(qint32, player);
        QFETCH(QStringList, answers);
        QFETCH(int, result);
        auto fx = finishedPool(lastWeek);
        const Contents before = PoolContents(*fx);
        Pool pool;
        fx->openPool(pool);
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(player);
        ScriptedPrompts p;
        if (answers.isEmpty())
            p.expect(QStringLiteral("Only a pool manager can start a new season."));
        for (int i = 0; i < answers.size(); ++i)
            p.expect(i == 0 ? QStringLiteral("Start a new season?")
                            : QStringLiteral("Week 21, the season's last week, is not finished."),
                     answers[i] == QLatin1String("Y") ? Prompts::Answer::Yes : Prompts::Answer::No);
        if (result == int(NewSeason::Result::Done))
            p.expect(QStringLiteral("The new season has started"));
        QCOMPARE(int(NewSeason::Start(pool, BundledSeason()).result), result);
        VERIFY_PROMPTS(p);
        if (result == int(NewSeason::Result::Done)) {
            QCOMPARE(NewSeasonFault(*fx, before, KeptName(*fx)), QString());
            return;
        }
        QCOMPARE(PoolContents(*fx), before);
        if (!fx->server())
            QVERIFY(!QFile::exists(KeptWhere(*fx)));
        else
            QCOMPARE(fx->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname "
                                               "LIKE 'public\\_1996%'"))
                         .toInt(),
                     0);
    }

    // A kept file is never overwritten: a copy of this very pool (left by a step cut off after
    // its copy) is used again, anything else under the name stays and the copy takes the next.
    void keptFileNames_data() {
        QTest::addColumn<QString>("there");  // what is at GAV-1996.MDB: "", "same", "other"
        QTest::addColumn<int>("used");       // the n of the name the step uses
        QTest::newRow("nothing there") << QString() << 1;
        QTest::newRow("a copy of this pool") << QStringLiteral("same") << 1;
        QTest::newRow("another file") << QStringLiteral("other") << 2;
    }
    void keptFileNames() {
        if (PoolFixture::ServerEngine())
            QSKIP(PoolFixture::kFileEngineOnly);
        QFETCH(QString, there);
        QFETCH(int, used);
        auto fx = finishedPool();
        const QString first = KeptWhere(*fx);
        QByteArray otherBytes;
        if (there == QLatin1String("same")) {
            QVERIFY(BackupDatabase(fx->db().Handle(), first));
        } else if (there == QLatin1String("other")) {
            otherBytes = "not a pool at all";
            QFile f(first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(otherBytes);
        }
        const QByteArray firstBefore = [&] {
            QFile f(first);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const Contents before = PoolContents(*fx);
        Pool pool;
        fx->openPool(pool);
        pool.Load();
        pool.Player = pool.PlayerList.ItemById(1);
        ScriptedPrompts p;
        p.expect(QStringLiteral("Start a new season?"), Prompts::Answer::Yes);
        p.expect(QStringLiteral("The new season has started"));
        const NewSeason::Outcome outcome = NewSeason::Start(pool, BundledSeason());
        VERIFY_PROMPTS(p);
        QCOMPARE(outcome.kept, KeptWhere(*fx, used));
        QCOMPARE(NewSeasonFault(*fx, before, KeptName(*fx, used)), QString());
        QCOMPARE(FileContents(outcome.kept), before);
        if (!there.isEmpty()) {
            QFile f(first);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), firstBefore);
        }
        QVERIFY(!QFile::exists(KeptWhere(*fx, used + 1)));
        // A kept name the pool file lists that is no kept-season name is not opened.
        fx->db().SetSetting(NewSeason::kKeptSeasonsSetting, QStringLiteral("../GAV.MDB"));
        const std::vector<KeptSeason> history = ReadHistory(fx->db());
        QCOMPARE(history.size(), size_t(1));
        QVERIFY(history.front().Error.contains(QLatin1String("not the name of a kept season")));
    }

    // The step in a second process (gav_testhelper new-season), killed at random moments: the
    // pool then holds the old season or the new one, never a mixture; the old season leaves its
    // kept copy at most; a success is reported only when the new season is there; and the step
    // run again ends in the new season, using a kept copy that is there.
    void killedAtRandom() {
        constexpr int kTrials = 12;
        qint64 workMs = 1;
        {
            auto fx = finishedPool();
            const Contents before = PoolContents(*fx);
            const rel::HelperRun run =
                rel::runHelper(QStringList{QStringLiteral("new-season")} + fx->processArguments());
            QVERIFY2(rel::succeeded(run) && run.lines.contains(QStringLiteral("season started")),
                     qPrintable(rel::describe(run)));
            workMs = qMax<qint64>(run.msAfterStart, 1);
            QCOMPARE(NewSeasonFault(*fx, before, KeptName(*fx)), QString());
        }
        const quint32 firstSeed = rel::trialSeed();
        qInfo(
            "a complete run takes about %lld ms; first seed %u (GAV_REL_SEED=%u replays these "
            "trials)",
            workMs, firstSeed, firstSeed);
        int asBefore = 0, done = 0, hits = 0;
        for (int i = 0; i < kTrials; ++i) {
            const quint32 seed = firstSeed + static_cast<quint32>(i);
            const qint64 delayUs = QRandomGenerator(seed).bounded(workMs * 1100);
            auto fx = finishedPool();
            const Contents before = PoolContents(*fx);
            QProcess proc;
            proc.start(QStringLiteral(GAV_HELPER_PATH),
                       QStringList{QStringLiteral("new-season")} + fx->processArguments());
            QVERIFY(proc.waitForStarted(10000));
            QByteArray out;
            while (!out.contains("start\n") && proc.state() == QProcess::Running) {
                proc.waitForReadyRead(20);
                out += proc.readAllStandardOutput();
            }
            QVERIFY2(out.contains("start\n"), proc.readAllStandardError().constData());
            QThread::usleep(static_cast<unsigned long>(delayUs));
            proc.kill();
            QVERIFY(proc.waitForFinished(10000));
            out += proc.readAllStandardOutput();
            const bool reported = out.contains("season started\n");
            const bool hotJournal =
                !fx->server() && QFile::exists(fx->path() + QStringLiteral("-journal"));
            // A read on the fixture's own connection rolls a cut-off transaction back, as the
            // program's next open of the pool does; the read-only reads below cannot.
            fx->scalar(QStringLiteral("SELECT COUNT(*) FROM Player"));
            // Where the kill landed, as far as the file shows it: inside the rollover's
            // transaction (a hot journal), or inside the copy (its unfinished file).
            const bool inTransaction = hotJournal;
            const bool inCopy = !fx->server() &&
                                !QDir(fx->folder())
                                     .entryList({KeptName(*fx) + QStringLiteral(".*")}, QDir::Files)
                                     .isEmpty();
            hits += inTransaction || inCopy;
            const QString fault = NewSeasonFault(*fx, before, KeptName(*fx));
            const bool old = PoolContents(*fx) == before;
            const bool copyThere =
                fx->server() ? fx->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE "
                                                         "nspname = 'public_1996'"))
                                       .toInt() == 1
                             : QFile::exists(KeptWhere(*fx));
            qInfo("trial %d, seed %u: killed after %lld us%s%s: %s%s", i, seed, delayUs,
                  inTransaction ? ", inside its transaction"
                  : inCopy      ? ", while copying"
                                : "",
                  reported ? ", success reported" : "",
                  old               ? "the old season"
                  : fault.isEmpty() ? "the new season"
                                    : "HALF DONE",
                  old && copyThere ? " (its copy kept)" : "");
            QVERIFY2(old || fault.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: half done: %2").arg(seed).arg(fault)));
            QVERIFY2(!reported || fault.isEmpty(),
                     qPrintable(QStringLiteral("seed %1: success reported, not done").arg(seed)));
            if (copyThere)
                QVERIFY2(KeptContents(*fx, KeptWhere(*fx)) == before,
                         qPrintable(QStringLiteral("seed %1: the kept copy is not the finished "
                                                   "season")
                                        .arg(seed)));
            if (!old) {
                ++done;
                continue;
            }
            ++asBefore;
            const rel::HelperRun again =
                rel::runHelper(QStringList{QStringLiteral("new-season")} + fx->processArguments());
            QVERIFY2(rel::succeeded(again),
                     qPrintable(QStringLiteral("seed %1: ").arg(seed) + rel::describe(again)));
            QVERIFY2(NewSeasonFault(*fx, before, KeptName(*fx)).isEmpty(),
                     qPrintable(QStringLiteral("seed %1: run again: %2")
                                    .arg(seed)
                                    .arg(NewSeasonFault(*fx, before, KeptName(*fx)))));
            QCOMPARE(KeptContents(*fx, KeptWhere(*fx)), before);
        }
        qInfo(
            "%d trials left the old season, %d the new one; %d killed inside the copy or the "
            "transaction (seen on the file only)",
            asBefore, done, hits);
    }
};

QTEST_GUILESS_MAIN(TestNewSeason)
#include "tst_newseason.moc"
