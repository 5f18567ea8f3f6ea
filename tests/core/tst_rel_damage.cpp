#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/DBUtil.h"
#include "app/OpenPool.h"
#include "store/CDatabase.h"
#include "support/ScriptedPrompts.h"
#include "tst_rel_support.h"

// A pool file with bytes overwritten on one of its pages, opened the way start-up opens it: the
// damage is reported, the file repaired, and every row that did not lie on the damaged page
// comes back exactly as it was. When nothing can be salvaged, the restore of a backup is offered
// and start-up goes on with the restored file.
namespace {

const QString kCorrupted =
    QStringLiteral("Database has been corrupted.  Attempting to repair database.");
const QString kRestoreQuestion =
    QStringLiteral("Could not repair database.  Do you wish to restore?");

// Every row of every table: table -> rowid -> the row's values as text.
using Rows = QMap<QString, QMap<qint64, QString>>;

Rows allRows(CDatabase& db) {
    Rows rows;
    for (const QString& table : Schema::Tables()) {
        CRecordset rs =
            db.OpenRecordset(QStringLiteral("select rowid, * from %1 order by rowid").arg(table));
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList values;
            for (int i = 1; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.Value(i);
                values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            }
            rows[table].insert(rs.Value(0).toLongLong(), values.join(QLatin1Char('|')));
        }
    }
    return rows;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads an SQLite varint at p; advances p.
qint64 varint(const unsigned char*& p) {
    qint64 v = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char b = *p++;
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return v;
    }
    return (v << 8) | *p++;
}

// The rowids of the cells on a table leaf page (the page's bytes).
QList<qint64> leafRowIds(const QByteArray& page) {
    QList<qint64> ids;
    const auto* bytes = reinterpret_cast<const unsigned char*>(page.constData());
    if (bytes[0] != 0x0d)
        return ids;
    const int cells = bytes[3] << 8 | bytes[4];
    for (int i = 0; i < cells; ++i) {
        const int offset = bytes[8 + 2 * i] << 8 | bytes[9 + 2 * i];
        const unsigned char* p = bytes + offset;
        varint(p);  // payload size
        ids << varint(p);
    }
    return ids;
}

}  // namespace

class TestRelDamage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_backup;
    Rows m_rows;
    Rows m_backupRows;
    int m_pageSize = 0;

    // The pages of a table's b-tree of one kind ("leaf" or "internal"), in page order.
    QList<qint64> pagesOf(const QString& table, const QString& kind) {
        CDatabase db;
        db.Open(m_path);
        QList<qint64> pages;
        CRecordset rs = db.OpenRecordset(
            QStringLiteral("select pageno from dbstat where name = '%1' and pagetype = '%2' "
                           "order by pageno")
                .arg(table, kind));
        for (; !rs.Eof(); rs.MoveNext())
            pages << rs.Value(0).toLongLong();
        return pages;
    }

  private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("GAV.MDB"));
        // Enough players and sheets that the big tables span many pages.
        rel::createPool(m_path, 400);
        CDatabase db;
        db.Open(m_path);
        QRandomGenerator gen(4711);
        rel::addRandomSheets(db, 5, 2, 400, gen);
        // The backup holds the pool as it was before weeks 6 and 7 were played.
        m_backup = m_dir->filePath(QStringLiteral("gavbak.mdb"));
        QString why;
        QVERIFY2(BackupDatabase(db.Handle(), m_backup, &why), qPrintable(why));
        m_backupRows = allRows(db);
        rel::addRandomSheets(db, 6, 2, 400, gen);
        rel::addRandomSheets(db, 7, 2, 400, gen);
        m_rows = allRows(db);
        m_pageSize = db.OpenRecordset(QStringLiteral("select * from pragma_page_size")).Int32(0);
        QVERIFY(m_rows.value(QStringLiteral("Sheet")).size() == 3 * 399);
    }
    void cleanup() { m_dir.reset(); }

    // Bytes overwritten in one page of a table: a leaf page loses its own rows and nothing
    // else; an interior page loses no row at all, since every row lies on an undamaged leaf.
    void repairKeepsEveryUndamagedRow_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("offset");  // where in the page the bytes are overwritten
        QTest::addColumn<int>("length");
        QTest::newRow("sheet leaf, cell pointers") << "Sheet"
                                                   << "leaf" << 8 << 200;
        QTest::newRow("sheet leaf, page header") << "Sheet"
                                                 << "leaf" << 0 << 8;
        QTest::newRow("player leaf, cell pointers") << "Player"
                                                    << "leaf" << 8 << 64;
        QTest::newRow("sheet interior page") << "Sheet"
                                             << "internal" << 0 << 64;
    }
    void repairKeepsEveryUndamagedRow() {
        QFETCH(QString, table);
        QFETCH(QString, kind);
        QFETCH(int, offset);
        QFETCH(int, length);
        const QList<qint64> pages = pagesOf(table, kind);
        QVERIFY2(!pages.isEmpty(), "the table has no such page");
        const qint64 page = pages.at(pages.size() / 2);
        QByteArray bytes = readAll(m_path);
        const qint64 at = (page - 1) * m_pageSize;
        const QList<qint64> lost = leafRowIds(bytes.mid(at, m_pageSize));
        QCOMPARE(lost.isEmpty(), kind != QLatin1String("leaf"));
        for (int i = 0; i < length; ++i)
            bytes[at + offset + i] = char(0x5a);
        {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        ScriptedPrompts p;
        p.expect(kCorrupted);
        bool offered = false;
        CDatabase db;
        QVERIFY(OpenPoolDatabase(db, m_path, [&] {
            offered = true;
            return false;
        }));
        VERIFY_PROMPTS(p);
        QVERIFY(!offered);
        QCOMPARE(db.IntegrityCheck(), QStringLiteral("ok"));

        const Rows after = allRows(db);
        for (auto t = m_rows.cbegin(); t != m_rows.cend(); ++t) {
            const auto& had = t.value();
            const auto& has = after.value(t.key());
            for (auto r = had.cbegin(); r != had.cend(); ++r) {
                if (t.key() == table && lost.contains(r.key()))
                    continue;
                QVERIFY2(has.value(r.key()) == r.value(),
                         qPrintable(QStringLiteral("%1 row %2 was not kept: had %3, has %4")
                                        .arg(t.key())
                                        .arg(r.key())
                                        .arg(r.value(), has.value(r.key(), "nothing"))));
            }
            // Nothing comes back that was not there, and a lost row is missing, not garbled.
            for (auto r = has.cbegin(); r != has.cend(); ++r)
                QVERIFY2(had.value(r.key()) == r.value(),
                         qPrintable(QStringLiteral("%1 row %2 is new or changed: %3")
                                        .arg(t.key())
                                        .arg(r.key())
                                        .arg(r.value())));
        }
        // The damaged file is kept beside the repaired one.
        const QStringList kept =
            QDir(m_dir->path()).entryList({QStringLiteral("GAV.MDB.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readAll(m_dir->filePath(kept.first())), bytes);
    }

    // Damage that leaves nothing to salvage (the file's header, or every page after it): the
    // repair cannot give the pool back, so start-up offers the restore, and the restored backup
    // is what it goes on with. The damaged file stays as it was.
    void unrepairableFileOffersRestore_data() {
        QTest::addColumn<int>("offset");  // in the file
        QTest::addColumn<int>("length");
        QTest::newRow("header overwritten") << 0 << 100;
        QTest::newRow("every page overwritten") << 100 << -1;
    }
    void unrepairableFileOffersRestore() {
        QFETCH(int, offset);
        QFETCH(int, length);
        QByteArray bytes = readAll(m_path);
        if (length < 0)
            length = bytes.size() - offset;
        for (int i = 0; i < length; ++i)
            bytes[offset + i] = char(0x5a);
        {
            QFile f(m_path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(bytes), bytes.size());
        }

        ScriptedPrompts p;
        p.allow(kCorrupted);  // whether a repair is tried first is not the point here
        p.expect(kRestoreQuestion, Prompts::Answer::Yes);
        p.expectFile(m_backup);
        CDatabase db;
        const bool opened = OpenPoolDatabase(db, m_path, StartupRestore(m_path));
        VERIFY_PROMPTS(p);
        QVERIFY(opened);
        QCOMPARE(db.IntegrityCheck(), QStringLiteral("ok"));
        QVERIFY2(allRows(db) == m_backupRows, "the restored pool is not the backup");
        // Whatever was there is kept beside the pool file, byte for byte.
        bool damagedKept = false;
        for (const QString& name : QDir(m_dir->path()).entryList({"GAV.MDB.*"}, QDir::Files))
            damagedKept = damagedKept || readAll(m_dir->filePath(name)) == bytes;
        QVERIFY2(damagedKept, "the damaged file was not kept");
    }
};

QTEST_GUILESS_MAIN(TestRelDamage)
#include "tst_rel_damage.moc"
