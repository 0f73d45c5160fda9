#include "fuzz/ReaderChecks.h"
#include "support/FuzzMutations.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>

namespace {

// SQLite literals a damaged or planted backup may hold where a value belongs.
const QStringList kValues = {
    QStringLiteral("NULL"), QStringLiteral("''"), QStringLiteral("'abc'"), QStringLiteral("'zz'"),
    QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("7"),
    QStringLiteral("2147483647"), QStringLiteral("2147483648"), QStringLiteral("-2147483649"),
    QStringLiteral("9223372036854775807"), QStringLiteral("1.5"), QStringLiteral("-0.0"), QStringLiteral("1e300"),
    QStringLiteral("X''"), QStringLiteral("X'00'"), QStringLiteral("X'E5A48D'"), QStringLiteral("'12,3x'"),
    QStringLiteral("'1.005'"), QStringLiteral("'-1234.56'"), QStringLiteral("'98765432109.99'"),
    QStringLiteral("'9999999999999999.99'"), QStringLiteral("'10000000000000000.00'"), QStringLiteral("'￥1,234.50'"),
    QStringLiteral("'９'"), QStringLiteral("'６９０１２３'"), QStringLiteral("CAST(X'41004200' AS TEXT)"),
    QStringLiteral("'2026-02-30'"), QStringLiteral("'2026-12-13 08:30:10'"), QStringLiteral("replace(hex(zeroblob(300)), '0', '9')"),
    QStringLiteral("'sp_cgb'"), QStringLiteral("'NOTES'"), QStringLiteral("'StockDesk account-set backup'"),
    QStringLiteral("'甲''乙\"丙'"),
};

// The tables a backup holds: the schema's and the header's.
QStringList fileTables()
{
    QStringList names{QStringLiteral("STOCKDESK_BACKUP"), QStringLiteral("STOCKDESK_BACKUP_TABLES")};
    for (const TableDef &table : Schema::tables())
        names << table.name;
    return names;
}

QStringList columnsOf(const QString &table)
{
    if (table == QLatin1String("STOCKDESK_BACKUP"))
        return {QStringLiteral("KEY"), QStringLiteral("VALUE")};
    if (table == QLatin1String("STOCKDESK_BACKUP_TABLES"))
        return {QStringLiteral("TABLE_NAME"), QStringLiteral("ROW_COUNT")};
    return Schema::table(table)->columnNames();
}

// One to three changes a person, a program or a disk could make to a backup
// file, as SQL; a change the file's state does not allow simply fails.
QStringList sqlDamage(QRandomGenerator &random)
{
    static const QStringList tables = fileTables();
    QStringList statements;
    const int count = 1 + random.bounded(3);
    for (int i = 0; i < count; ++i) {
        const QString table = FuzzMutations::pick(random, tables);
        const QStringList columns = columnsOf(table);
        const QString column = FuzzMutations::pick(random, columns);
        const QString row = QString::number(1 + random.bounded(4));
        switch (random.bounded(10)) {
        case 0:
        case 1:
        case 2:
            statements << QStringLiteral("UPDATE %1 SET %2 = %3 WHERE rowid = %4")
                              .arg(table, column, FuzzMutations::pick(random, kValues), row);
            break;
        case 3:
            statements << QStringLiteral("DELETE FROM %1 WHERE rowid = %2").arg(table, row);
            break;
        case 4:
            statements << QStringLiteral("INSERT INTO %1 SELECT * FROM %1 WHERE rowid = %2").arg(table, row);
            break;
        case 5:
            statements << QStringLiteral("DROP TABLE %1").arg(table);
            break;
        case 6:
            statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column);
            break;
        case 7:
            statements << QStringLiteral("UPDATE STOCKDESK_BACKUP SET VALUE = %1 WHERE KEY = '%2'")
                              .arg(FuzzMutations::pick(random, kValues),
                                   FuzzMutations::pick(random, QStringList{QStringLiteral("format"), QStringLiteral("version"),
                                                                           QStringLiteral("schema")}));
            break;
        case 8:
            statements << QStringLiteral("UPDATE STOCKDESK_BACKUP_TABLES SET ROW_COUNT = ROW_COUNT + %1 WHERE rowid = %2")
                              .arg(random.bounded(5) - 2)
                              .arg(1 + random.bounded(int(tables.size())));
            break;
        default:
            // A table swapped for a view of itself, endless or not.
            statements << QStringLiteral("ALTER TABLE %1 RENAME TO kept_%2").arg(table).arg(i)
                       << (random.bounded(2) ? QStringLiteral("CREATE VIEW %1 AS SELECT * FROM kept_%2").arg(table).arg(i)
                                             : QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL "
                                                              "SELECT n + 1 FROM c) SELECT c.n AS extra, k.* FROM c, kept_%2 k")
                                                   .arg(table)
                                                   .arg(i));
            break;
        }
    }
    return statements;
}

void runLeniently(const QString &file, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(file);
        if (db.open()) {
            // A scratch copy: nothing to keep safe from a power cut.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
            QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
            for (const QString &sql : statements) {
                QSqlQuery query(db);
                query.exec(sql);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
}

}

// The backup file reader under mutated input, as a bounded loop: every
// input is restored or refused, never crashes or hangs, and a refusal
// leaves the account set and its row-key counters exactly as they were.
class TestBackupFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_IF_BACKEND_UNAVAILABLE(); }

    void mutatedBackupsAreRestoredWholeOrNotAtAll()
    {
        QTemporaryDir files;
        ScratchAccountSet set(QStringLiteral("fuzz"));
        Database &db = set.db();
        BackupSamples::fill(db);
        const QString seed = files.filePath(QStringLiteral("seed.bak"));
        BackupService(db).backup(seed);
        QFile seedFile(seed);
        QVERIFY(seedFile.open(QIODevice::ReadOnly));
        const QByteArray seedBytes = seedFile.readAll();
        seedFile.close();

        QRandomGenerator random(FuzzMutations::seed());
        // A restore that gets as far as the transaction costs PostgreSQL a
        // new file per table: its run takes the first inputs of the same series.
        const int runs = FuzzMutations::runs(TestBackend::isPostgres() ? 600 : 2000);
        const QString input = files.filePath(QStringLiteral("input.bak"));
        ReaderChecks::AccountSetState state = ReaderChecks::AccountSetState::of(db);
        int restored = 0;
        for (int run = 0; run < runs; ++run) {
            QFile::remove(input);
            QVERIFY(QFile::copy(seed, input));
            QFile::setPermissions(input, QFile::ReadOwner | QFile::WriteOwner);
            const bool bytes = random.bounded(5) == 0;
            if (bytes) {
                QFile file(input);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(FuzzMutations::mutated(random, seedBytes));
            } else {
                runLeniently(input, sqlDamage(random));
            }

            bool whole = false;
            const QString fault = ReaderChecks::restoreFault(db, input, state, &whole);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("input %1 (%2): %3").arg(run).arg(QLatin1String(bytes ? "bytes" : "sql"), fault)));
            restored += whole ? 1 : 0;
        }
        // The loop must reach the restore itself, not stop at the door.
        QVERIFY2(restored > runs / 20, qPrintable(QString::number(restored)));
        qInfo("%d of %d mutated backups restored, the rest refused", restored, runs);
    }
};

QTEST_GUILESS_MAIN(TestBackupFuzz)
#include "test_backup_fuzz.moc"
