/*
 * Checks single sheets and sheet lists against a pool database: defaults, range checks on picks
 * and ratings, stored text, saving, fetching and copying. A test fills sheets in memory or writes
 * rows straight with SQL, runs Save or Fetch, then compares the sheet, the row counts or the raw
 * columns. Errors raised by the model reach the tests in two ways: caught as GavError, or turned
 * into a prompt by ShownOnError and matched by ScriptedPrompts. Expected prompts have to be
 * scripted before the call that raises them. The tests share only the fixture pointer, which is
 * renewed around each one.
 */
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "base/GavError.h"
#include "model/CSheet.h"
#include "model/CSheetList.h"
#include "model/Picks.h"
#include "store/CDatabase.h"
#include "support/PoolFixture.h"
#include "support/ScriptedPrompts.h"

namespace {

constexpr qint16 kWeek = 5;
// Week status values passed to the list's Fetch. With kFinished the list keeps what it read the
// first time, with kOpen it reads again.
constexpr qint16 kOpen = 1;
constexpr qint16 kFinished = 4;

}  // namespace

class TestSheets : public QObject {
    Q_OBJECT

    std::unique_ptr<PoolFixture> m_pool;
    // Goes through m_pool on each call, so it follows a test that replaces the fixture halfway. A
    // reference kept across such a replacement would dangle.
    CDatabase& db() { return m_pool->db(); }

    // The table name is joined into the SQL because a table name cannot be a bound parameter, so
    // pass only fixed names. A count(*) query yields one row even for an empty table, so the first
    // column is read without an Eof test.
    int count(const QString& table) {
        CRecordset rs = db().OpenRecordset(QStringLiteral("select count(*) from ") + table);
        return rs.Int32(0);
    }
    // A bare Sheet row, result columns Null, as written by another copy of the program.
    void insertSheet(qint32 player, const QString& picks, const QString& ratings) {
        // Written with SQL instead of CSheet::Save, so that a test can store text the setters
        // cannot produce, such as 3 characters or a code of 300.
        db().Execute(QStringLiteral("INSERT INTO Sheet (PlayerId, WeekId, Picks, CRatings) "
                                    "VALUES (:p, :w, :picks, :r)"),
                     {Param::I32("p", player), Param::I16("w", kWeek), Param::T("picks", picks),
                      Param::T("r", ratings)});
    }

  private Q_SLOTS:
    // Qt Test calls this before every test function and again for each data row, so rows stored by
    // one case are not seen by the next.
    void init() { m_pool = std::make_unique<PoolFixture>(); }
    void cleanup() { m_pool.reset(); }

    void newSheetDefaults() {
        CSheet s;
        QCOMPARE(s.picks(), Picks::Blank());
        QCOMPARE(s.CRatings(), Picks::Blank());
        // Pins the blank text itself: 15 characters of code 255. Without this the two comparisons
        // above would hold for whatever Blank() returned.
        QCOMPARE(Picks::Blank(), QString(15, QChar(255)));
        QCOMPARE(s.TieBreakerPoints(), qint16(255));
        QCOMPARE(s.TieBreakerDiff(), qint16(0));
        QCOMPARE(s.Rank(), qint16(0));
        QCOMPARE(s.PicksCount(), qint16(0));
        QCOMPARE(s.CRatingsCount(), qint16(0));
        QVERIFY(!s.CorrectSheet());
        // The getter gives the code as decimal text, not as a character or a number.
        QCOMPARE(s.PicksTeamIdGet(1), QStringLiteral("255"));
    }

    // Reading outside games 1 to 15 raises error 9, which the caller shows.
    void readOutsideTheSheet() {
        CSheet s;
        ScriptedPrompts prompts;
        // One expected prompt for each of the two calls below: game 0 lies just under the range,
        // game 16 just over it.
        prompts.expect(QStringLiteral("Error 9 occurred"));
        prompts.expect(QStringLiteral("Error 9 occurred"));
        QVERIFY(!ShownOnError([&] { s.PicksTeamIdGet(0); }));
        QVERIFY(!ShownOnError([&] { s.CRatingsRatingGet(16); }));
        VERIFY_PROMPTS(prompts);
    }

    // Positions count from 1 to 15 and a bad one gives error 9. Codes run from 0 to 255 and a bad
    // one gives error 5. The rows sit on and just beyond these limits, for picks and for ratings.
    void pickAccessors_data() {
        QTest::addColumn<bool>("ratings");
        QTest::addColumn<int>("game");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");  // empty: accepted
        QTest::newRow("pick last game") << false << 15 << 7 << "";
        QTest::newRow("pick first game") << false << 1 << 253 << "";
        QTest::newRow("tie") << false << 3 << 254 << "";
        // Code 0 is an ordinary value. The count checked further down is 1 for this row too, so a
        // game set to 0 is not taken for an empty one.
        QTest::newRow("code 0") << false << 2 << 0 << "";
        QTest::newRow("game 0") << false << 0 << 7 << "Error 9 occurred";
        QTest::newRow("game 16") << false << 16 << 7 << "Error 9 occurred";
        QTest::newRow("negative game") << false << -1 << 7 << "Error 9 occurred";
        QTest::newRow("code 256") << false << 4 << 256 << "Error 5 occurred";
        QTest::newRow("negative code") << false << 4 << -1 << "Error 5 occurred";
        QTest::newRow("rating") << true << 15 << 12 << "";
        QTest::newRow("rating game 16") << true << 16 << 1 << "Error 9 occurred";
        QTest::newRow("rating 300") << true << 2 << 300 << "Error 5 occurred";
    }
    void pickAccessors() {
        QFETCH(bool, ratings);
        QFETCH(int, game);
        QFETCH(int, code);
        QFETCH(QString, error);
        CSheet s;
        ScriptedPrompts prompts;
        if (!error.isEmpty())
            prompts.expect(error);
        // A refused position or code is raised; the caller shows it.
        const bool set = ShownOnError([&] {
            // All the table's values fit in qint16, so the casts leave 256, 300 and -1 unchanged
            // and the setter really sees the bad value.
            if (ratings)
                s.CRatingsRatingSet(static_cast<qint16>(game), static_cast<qint16>(code));
            else
                s.PicksTeamIdSet(static_cast<qint16>(game), static_cast<qint16>(code));
        });
        // ShownOnError returns true when the call ends without an error, and false when one was
        // raised and shown.
        QCOMPARE(set, error.isEmpty());
        VERIFY_PROMPTS(prompts);
        const QString& text = ratings ? s.CRatings() : s.picks();
        // The text that was not written has to stay blank, which would reveal a setter that stores
        // into the wrong one of the two.
        const QString& other = ratings ? s.picks() : s.CRatings();
        QCOMPARE(other, Picks::Blank());
        QCOMPARE(text.size(), 15);
        if (!error.isEmpty()) {
            QCOMPARE(text, Picks::Blank());  // nothing changed
            return;
        }
        QCOMPARE(ratings ? s.CRatingsCount() : s.PicksCount(), qint16(1));
        QCOMPARE(ratings ? s.CRatingsRatingGet(static_cast<qint16>(game))
                         : s.PicksTeamIdGet(static_cast<qint16>(game)),
                 QString::number(code));
        // Reads the same game from the raw text. Code() counts games from 1 as the accessors do,
        // but returns a number.
        QCOMPARE(Picks::Code(text, game), code);
    }

    // Text read from the file must be 15 codes of 0 to 255; anything else is a clear error.
    void checkedPicksText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");  // empty: valid
        QTest::newRow("blank") << Picks::Blank() << "";
        QTest::newRow("codes 0 to 14")
            << Picks::FromCodes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) << "";
        QTest::newRow("14 characters") << QString(14, QChar(255)) << "has 14 characters";
        QTest::newRow("16 characters") << QString(16, QChar(1)) << "has 16 characters";
        QTest::newRow("empty") << QString() << "has 0 characters";
        QString wide = Picks::Blank();
        // Index 6 is game 7, because the text counts from 0 and games from 1. 0x4E00 is 19968, the
        // code named in the expected message.
        wide[6] = QChar(0x4E00);
        QTest::newRow("code above 255") << wide << "code 19968 for game 7";
    }
    void checkedPicksText() {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        QCOMPARE(Picks::IsValid(text), fault.isEmpty());
        if (fault.isEmpty()) {
            // Valid text comes back unchanged. The second argument names the column for the error
            // message, which is checked in the failing case below.
            QCOMPARE(Picks::Checked(text, QStringLiteral("Picks")), text);
            return;
        }
        try {
            Picks::Checked(text, QStringLiteral("Picks"));
            QFAIL("accepted");
        } catch (const GavError& e) {
            QCOMPARE(e.number(), Err::TypeMismatch);
            QVERIFY2(e.description().contains(fault), qPrintable(e.description()));
            QVERIFY(e.description().contains(QStringLiteral("Picks")));
        }
    }

    // A damaged picks or ratings text in the file is an error for Fetch, and a shown error (no
    // crash, no half-read list entry) for the list.
    void badStoredTextIsAnError_data() {
        QTest::addColumn<QString>("picks");
        QTest::addColumn<QString>("ratings");
        QTest::addColumn<QString>("fault");
        QString wide = Picks::Blank();
        // Index 0 is game 1. The length stays 15, so only the check on the code's range can refuse
        // this text.
        wide[0] = QChar(300);
        QTest::newRow("short picks")
            << QString(3, QChar(1)) << Picks::Blank() << "Picks text has 3";
        QTest::newRow("long ratings")
            << Picks::Blank() << QString(20, QChar(2)) << "CRatings text has 20";
        QTest::newRow("picks code 300")
            << wide << Picks::Blank() << "Picks text holds code 300 for game 1";
    }
    void badStoredTextIsAnError() {
        QFETCH(QString, picks);
        QFETCH(QString, ratings);
        QFETCH(QString, fault);
        insertSheet(3, picks, ratings);
        CSheet s;
        s.PlayerId(3);
        try {
            s.Fetch(db(), kWeek);
            QFAIL("a damaged text was read");
        } catch (const GavError& e) {
            QVERIFY2(e.description().contains(fault), qPrintable(e.description()));
        }
        // In the short picks row the size would be 3 here if Fetch had taken over the stored text
        // before checking it.
        QCOMPARE(s.picks().size(), 15);

        ScriptedPrompts prompts;
        // The first word of the fault is the column name, so "Picks text has 3" gives an expected
        // text ending in "The stored Picks".
        prompts.expect(QStringLiteral("Error 13 occurred for reason: The stored ") +
                       fault.section(QLatin1Char(' '), 0, 0));
        CSheetList list;
        QVERIFY(!ShownOnError([&] { list.Fetch(db(), kWeek, kOpen); }));
        VERIFY_PROMPTS(prompts);
        QCOMPARE(list.count(), 0);
    }

    // Null result columns keep a new sheet's values: 0, and 255 for the tie-breaker.
    void nullColumnsKeepDefaults() {
        const QString picks = Picks::FromCodes({1, 2});
        // Only the picks and ratings are written, so the values compared below can come only from
        // the sheet's own defaults.
        insertSheet(3, picks, Picks::Blank());
        CSheet s;
        s.PlayerId(3);
        QVERIFY(s.Fetch(db(), kWeek));
        QCOMPARE(s.picks(), picks);
        QCOMPARE(s.TieBreakerPoints(), qint16(255));
        QCOMPARE(s.TieBreakerDiff(), qint16(0));
        QCOMPARE(s.Rank(), qint16(0));
        QCOMPARE(s.RatingPoints(), 0);
        QCOMPARE(s.CorrectCount(), qint16(0));
        QCOMPARE(s.WrongCount(), qint16(0));
        QCOMPARE(s.ChancesAre(), QString());
        QVERIFY(!s.TouchedBase());

        // Player 4 has no row, which makes Fetch return false instead of raising an error. Rank is
        // set to 9 first because a default of 0 could not show whether Fetch had reset it.
        CSheet missing;
        missing.PlayerId(4);
        missing.Rank(9);
        QVERIFY(!missing.Fetch(db(), kWeek));
        QCOMPARE(missing.Rank(), qint16(9));  // left as it was
    }

    void saveAndFetchRoundTrip() {
        CSheet s;
        s.PlayerId(8);
        s.PicksTeamIdSet(1, 2);
        s.PicksTeamIdSet(15, 1);
        s.CRatingsRatingSet(1, 2);
        s.CRatingsRatingSet(15, 1);
        s.TouchedBase(true);
        s.TieBreakerPoints(41);
        s.TieBreakerDiff(3);
        s.Rank(2);
        // Larger than 32767, so the value survives only if the member and the column hold more
        // than 16 bits.
        s.RatingPoints(70000);
        s.CorrectCount(1);
        s.WrongCount(1);
        s.ChancesAre(QStringLiteral("Winner"));
        ScriptedPrompts prompts;
        QVERIFY(s.Save(db(), kWeek));
        s.Rank(1);
        QVERIFY(s.Save(db(), kWeek));  // edits the row
        VERIFY_PROMPTS(prompts);
        // Still one row after two saves: the second save found the row of this player and week
        // instead of adding another.
        QCOMPARE(count(QStringLiteral("Sheet")), 1);
        CRecordset raw = db().OpenRecordset(QStringLiteral("select TouchedBase from Sheet"));
        // True is stored as -1. It is read from the raw column because the sheet's own accessor
        // gives only a bool and would hide the number.
        QCOMPARE(raw.Value(0).toInt(), -1);

        CSheet back;
        back.PlayerId(8);
        QVERIFY(back.Fetch(db(), kWeek));
        QCOMPARE(back.picks(), s.picks());
        QCOMPARE(back.CRatings(), s.CRatings());
        QVERIFY(back.TouchedBase());
        QCOMPARE(back.TieBreakerPoints(), qint16(41));
        QCOMPARE(back.TieBreakerDiff(), qint16(3));
        // The rank of the second save. A 2 here would mean that the edit had not reached the row.
        QCOMPARE(back.Rank(), qint16(1));
        QCOMPARE(back.RatingPoints(), 70000);
        QCOMPARE(back.CorrectCount(), qint16(1));
        QCOMPARE(back.WrongCount(), qint16(1));
        QCOMPARE(back.ChancesAre(), QStringLiteral("Winner"));
    }

    // The save's check runs inside the write transaction; a refusal leaves the stored sheet as
    // it was and shows nothing.
    void saveCheckRunsUnderTheLock_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void saveCheckRunsUnderTheLock() {
        QFETCH(bool, allowed);
        CSheet s;
        s.PlayerId(8);
        s.PicksTeamIdSet(1, 2);
        ScriptedPrompts prompts;
        // Starts at 0, so a check that is never called fails the comparison with 1 below.
        int depthSeen = 0;
        const bool saved = s.Save(db(), kWeek, [&](CDatabase& d) {
            depthSeen = d.TransactionDepth();
            return allowed;
        });
        VERIFY_PROMPTS(prompts);
        QCOMPARE(saved, allowed);
        QCOMPARE(depthSeen, 1);
        // The transaction is closed on both paths, whether the check allowed the save or refused
        // it.
        QCOMPARE(db().TransactionDepth(), 0);
        QCOMPARE(count(QStringLiteral("Sheet")), allowed ? 1 : 0);
    }

    // Clearing every pick and saving removes the stored sheet; saving the blank sheet again,
    // with no row left, stores a blank row.
    void blankSheetDeletedThenReAdded_data() {
        QTest::addColumn<bool>("correction");
        QTest::newRow("player's sheet") << false;
        QTest::newRow("correction sheet") << true;
    }
    // The row count goes 1, 0, 1 over three saves. A blank sheet is therefore not simply "delete":
    // what Save does depends on whether a row exists at that moment.
    void blankSheetDeletedThenReAdded() {
        QFETCH(bool, correction);
        const QString table =
            correction ? QStringLiteral("CorrectionSheet") : QStringLiteral("Sheet");
        CSheet s;
        s.CorrectSheet(correction);
        s.PlayerId(correction ? 0 : 3);
        s.PicksTeamIdSet(15, 2);
        ScriptedPrompts prompts;
        QVERIFY(s.Save(db(), kWeek));
        QCOMPARE(count(table), 1);

        // Game 15 was the only pick, so putting the empty marker back makes the whole text blank
        // again, and the next save removes the row.
        s.PicksTeamIdSet(15, kEmptyMarker);
        QVERIFY(s.Save(db(), kWeek));
        QCOMPARE(count(table), 0);
        CSheet gone;
        gone.CorrectSheet(correction);
        // A sheet is looked up by its player, so the probe needs the same PlayerId. It is used
        // again after the third save, when its Fetch has to succeed.
        gone.PlayerId(s.PlayerId());
        QVERIFY(!gone.Fetch(db(), kWeek));

        QVERIFY(s.Save(db(), kWeek));
        QCOMPARE(count(table), 1);
        QVERIFY(gone.Fetch(db(), kWeek));
        QCOMPARE(gone.picks(), Picks::Blank());
        VERIFY_PROMPTS(prompts);
    }

    // Results go to a table of their own with one row per week: saving the same object for weeks 5
    // and 6 gives two rows there and none in Sheet.
    void correctionSheet() {
        CSheet results;
        results.CorrectSheet(true);
        results.PicksTeamIdSet(1, kTieMarker);
        results.PicksTeamIdSet(15, 2);
        results.TieBreakerPoints(37);
        results.CRatingsRatingSet(1, 5);  // not stored
        QVERIFY(results.Save(db(), kWeek));
        QVERIFY(results.Save(db(), kWeek + 1));
        QCOMPARE(count(QStringLiteral("CorrectionSheet")), 2);
        QCOMPARE(count(QStringLiteral("Sheet")), 0);

        // Only week 6 loses its total. Week 5 keeps 37, so the two fetches below cover a stored
        // total and a Null one.
        db().Execute(QStringLiteral("UPDATE CorrectionSheet SET TieBreakerPoints = NULL "
                                    "WHERE WeekId = :w"),
                     {Param::I16("w", kWeek + 1)});
        CSheet back;
        back.CorrectSheet(true);
        QVERIFY(back.Fetch(db(), kWeek));
        // The tie marker reads back as its code, 254, in text form.
        QCOMPARE(back.PicksTeamIdGet(1), QStringLiteral("254"));
        QCOMPARE(back.PicksTeamIdGet(15), QStringLiteral("2"));
        QCOMPARE(back.TieBreakerPoints(), qint16(37));
        QCOMPARE(back.CRatings(), Picks::Blank());
        CSheet noTotal;
        noTotal.CorrectSheet(true);
        QVERIFY(noTotal.Fetch(db(), kWeek + 1));
        QCOMPARE(noTotal.TieBreakerPoints(), qint16(255));
    }

    // The player, picks, ratings, TouchedBase and tie-breaker points are copied. Rank,
    // CorrectCount, ChancesAre and the CorrectSheet flag stay those of the target.
    void copyTakesOnlyTheEntry() {
        CSheet from;
        from.PlayerId(4);
        from.PicksTeamIdSet(2, 1);
        from.CRatingsRatingSet(2, 3);
        from.TouchedBase(true);
        from.TieBreakerPoints(30);
        from.Rank(1);
        from.CorrectCount(5);
        from.ChancesAre(QStringLiteral("Winner"));
        CSheet to;
        // The target differs from the source in the flag and in the rank (7 against 1), so copying
        // either by mistake would show.
        to.CorrectSheet(true);
        to.Rank(7);
        to.Copy(from);
        QCOMPARE(to.PlayerId(), 4);
        QCOMPARE(to.picks(), from.picks());
        QCOMPARE(to.CRatings(), from.CRatings());
        QVERIFY(to.TouchedBase());
        QCOMPARE(to.TieBreakerPoints(), qint16(30));
        QCOMPARE(to.Rank(), qint16(7));
        QCOMPARE(to.CorrectCount(), qint16(0));
        QCOMPARE(to.ChancesAre(), QString());
        QVERIFY(to.CorrectSheet());
    }

    // An open week's list is read again on every call, a finished week's only once. The rows
    // come in ascending rank.
    void sheetListLoadedFlag_data() {
        QTest::addColumn<qint16>("status");
        QTest::addColumn<int>("countAfterSecondFetch");
        QTest::newRow("open week") << kOpen << 3;
        QTest::newRow("finished week") << kFinished << 2;
    }
    void sheetListLoadedFlag() {
        QFETCH(qint16, status);
        QFETCH(int, countAfterSecondFetch);
        insertSheet(1, Picks::FromCodes({1}), Picks::Blank());
        insertSheet(2, Picks::FromCodes({2}), Picks::Blank());
        // Ranks run against the player numbers: player 1 gets rank 2 and player 2 gets rank 1.
        // Item(1) being player 2 then proves that the order comes from the rank.
        db().Execute(QStringLiteral("UPDATE Sheet SET Rank = 2 WHERE PlayerId = 1"));
        db().Execute(QStringLiteral("UPDATE Sheet SET Rank = 1 WHERE PlayerId = 2"));
        CSheetList list;
        list.Fetch(db(), kWeek, status);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.Item(1)->PlayerId(), 2);
        // A number passed to Item is a position counted from 1, while a string is the player's id.
        QCOMPARE(list.Item(QStringLiteral("1"))->Rank(), qint16(2));

        // The second Fetch can be told apart in two ways. Reading again gives 3 sheets and the
        // stored rank 1, while keeping the list gives 2 sheets and the rank 5 set in memory.
        insertSheet(3, Picks::FromCodes({1}), Picks::Blank());
        list.Item(1)->Rank(5);  // a change made in memory
        list.Fetch(db(), kWeek, status);
        QCOMPARE(list.count(), countAfterSecondFetch);
        QCOMPARE(list.Loaded(), status == kFinished);
        // Looked up by player, because the added row may change the positions.
        QCOMPARE(list.Item(QStringLiteral("2"))->Rank(), qint16(status == kFinished ? 5 : 1));
    }

    void sheetListSaveStoresEverySheet() {
        CSheetList list;
        for (qint32 id : {4, 9, 2}) {
            auto s = std::make_shared<CSheet>();
            s->PlayerId(id);
            // Ids 4 and 2 get code 1 and id 9 gets code 2, so the last check would notice if
            // player 9 came back with another sheet's picks.
            s->PicksTeamIdSet(1, static_cast<qint16>(id % 2 + 1));
            list.Add(s);
        }
        QVERIFY(list.Save(db(), kWeek));
        QCOMPARE(count(QStringLiteral("Sheet")), 3);
        CSheetList back;
        back.Fetch(db(), kWeek, kOpen);
        QCOMPARE(back.count(), 3);
        QCOMPARE(back.Item(QStringLiteral("9"))->PicksTeamIdGet(1), QStringLiteral("2"));
    }

    // A list saved inside a workflow's transaction writes each row as the single saves would:
    // an existing row edited, a new one added, a blank sheet's row removed, a blank sheet
    // without a row stored.
    void sheetListSaveInsideATransactionMatchesSingleSaves() {
        const auto run = [this](bool inTransaction) {
            // Each run needs a new database, or the second would start from the rows left by the
            // first. From here on db() refers to the new fixture.
            m_pool = std::make_unique<PoolFixture>();
            // Players 1 and 2 have rows beforehand, 3 and 4 have none. Sheets 1 and 3 are filled
            // below and 2 and 4 stay blank, so the four sheets meet the four cases: edit, remove,
            // add, store blank.
            insertSheet(1, Picks::Blank(), Picks::Blank());
            insertSheet(2, Picks::Blank(), Picks::Blank());
            CSheetList list;
            for (qint32 id : {1, 2, 3, 4}) {
                auto s = std::make_shared<CSheet>();
                s->PlayerId(id);
                if (id == 1 || id == 3) {
                    s->PicksTeamIdSet(1, 2);
                    s->CRatingsRatingSet(1, 1);
                    s->TieBreakerPoints(40 + id);
                    s->TieBreakerDiff(3);
                    s->Rank(static_cast<qint16>(id));
                    s->RatingPoints(7);
                    s->CorrectCount(1);
                    s->TouchedBase(true);
                    s->ChancesAre(QStringLiteral("Winner"));
                }
                list.Add(s);
            }
            // The caller opens and commits the transaction here, so the list's Save has to work
            // inside one that is already open.
            if (inTransaction)
                db().BeginTrans();
            const bool saved = list.Save(db(), kWeek);
            if (inTransaction)
                db().CommitTrans();
            QStringList rows;
            // Every column is read, so a field missed by one of the two ways of saving shows up.
            // The fixed order keeps the comparison free of the order in which rows were written.
            CRecordset rs =
                db().OpenRecordset(QStringLiteral("select * from Sheet order by WeekId, PlayerId"));
            for (; !rs.Eof(); rs.MoveNext()) {
                // Null becomes "~", because joined as text it would look the same as an empty
                // string.
                QStringList row;
                for (int i = 0; i < rs.FieldCount(); ++i)
                    row << (rs.IsNull(i) ? QStringLiteral("~") : rs.Value(i).toString());
                rows << row.join(QLatin1Char('|'));
            }
            return std::make_pair(saved, rows);
        };
        ScriptedPrompts prompts;
        // The result holds plain strings, so it stays valid when the second run replaces the
        // fixture.
        const auto single = run(false);
        const auto bulk = run(true);
        VERIFY_PROMPTS(prompts);
        QVERIFY(single.first);
        QVERIFY(bulk.first);
        QCOMPARE(single.second.size(), 3);  // players 1, 3 and the blank sheet of 4
        QCOMPARE(bulk.second, single.second);
    }
};

// Runs with a core application and no GUI. The moc output is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSheets)
#include "tst_sheets.moc"
