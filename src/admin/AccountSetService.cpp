/*
 * Creates, lists and removes account sets, each a database or file made from the template and
 * listed in ZTXXB of the system account set. build does the making: it asks the driver whether the
 * set exists, creates storage, fills it through fill in one transaction and then publishes it,
 * while a set that exists but is unfinished goes through finishInterrupted instead. create checks
 * the code and the name, builds the set, and then writes its ZTXXB row and a log entry, dropping
 * the new storage if that write fails. remove drops the storage before it deletes the row.
 */
#include "admin/AccountSetService.h"

#include "config/DataConfig.h"
#include "db/Database.h"
#include "oplog/OperationLog.h"
#include "schema/AccountSetTemplate.h"
#include "schema/Schema.h"

namespace {

// Shared by three refusals in create: a code or name that ZTXXB already lists, build returning
// false, and a unique violation when the row is inserted.
const QString kAlreadyExists = QStringLiteral("创建失败！您所创建的帐套信息已经存在");

// Applies the template in one transaction. False when another program
// finished the same account set first (on PostgreSQL the database is visible
// while it is being filled): its transaction is what made ours fail.
bool fill(Database &db, bool system, const QString &adminPassword, const QString &creatorId)
{
    try {
        AccountSetTemplate::apply(db, system, adminPassword, creatorId);
    } catch (const DbError &) {
        // The set is not finished, so the failure was our own and is passed on unchanged.
        if (Schema::isFinished(db))
            return false;
        throw;
    }
    return true;
}

// An existing account set whose creation was cut short is filled now. Never
// dropped on failure: another program may be finishing it right now.
bool finishInterrupted(const ConnectionSettings &settings, const QString &code, bool system,
                       const QString &adminPassword, const QString &creatorId)
{
    Database db(settings, code);
    // Already finished, so nothing is touched and build reports false.
    if (Schema::isFinished(db))
        return false;
    // Tables without the finished mark could hold data of unknown state, so they are reported
    // rather than filled over.
    if (!db.connection().tables().isEmpty())
        throw DbError(QStringLiteral("帐套“%1”没有建成，其中却已经有数据表：请检查后删除它，再重新创建").arg(code));
    return fill(db, system, adminPassword, creatorId);
}

}

bool AccountSetService::build(const ConnectionSettings &settings, const QString &code, bool system,
                              const QString &adminPassword, const QString &creatorId)
{
    const auto driver = SqlDriver::create(settings);
    if (driver->accountSetExists(code))
        return finishInterrupted(settings, code, system, adminPassword, creatorId);
    // An empty result is handled the same way as an existing set: the storage appeared before ours
    // could be made.
    const std::optional<ConnectionSettings> built = driver->createStorage(code);
    if (!built)
        return finishInterrupted(settings, code, system, adminPassword, creatorId);
    try {
        Database db(*built, code);
        // A false result returns without discarding anything, because the finished set belongs to
        // the program that made it.
        if (!fill(db, system, adminPassword, creatorId))
            return false;
    } catch (...) {
        // Any failure, DbError or not, discards the half-made storage before it is rethrown, so
        // nothing is left behind.
        try {
            driver->discardStorage(code, *built);
        } catch (const DbError &) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    return driver->publishStorage(code, *built);
}

AccountSetService::AccountSetService(ConnectionSettings settings)
    : m_settings(std::move(settings))
{
}

QString AccountSetService::checkCode(const QString &code)
{
    if (isValidAccountSetCode(code))
        return {};
    return QStringLiteral("帐套编号“%1”无效：只能使用英文字母、数字和下划线，以字母开头，最多 40 个字符").arg(code);
}

bool AccountSetService::ensureSystemAccountSet(const QString &adminPassword)
{
    // False means maindata already exists whole, so its tables are upgraded instead.
    if (build(m_settings, DataConfig::SystemAccountSet, true, adminPassword))
        return true;
    Database db(m_settings, DataConfig::SystemAccountSet);
    Schema::upgrade(db);
    return false;
}

void AccountSetService::createSystemAccountSet(const QString &adminPassword)
{
    if (!build(m_settings, DataConfig::SystemAccountSet, true, adminPassword))
        throw DbError(QStringLiteral("系统帐套 %1 已经存在").arg(DataConfig::SystemAccountSet));
}

void AccountSetService::create(const QString &code, const QString &name, const QString &adminPassword,
                               const QString &operatorId)
{
    // Both the check and the stored row use the trimmed name, so "  Shop " is kept as "Shop".
    const QString trimmedName = name.trimmed();
    if (const QString problem = checkCode(code); !problem.isEmpty())
        throw AccountSetError(problem);
    if (trimmedName.isEmpty())
        throw AccountSetError(QStringLiteral("请输入帐套名称"));
    try {
        Database main(m_settings, DataConfig::SystemAccountSet);
        // A single count covers both clashes, so a taken name refuses even when the code is new.
        const QVariant taken = main.scalar(QStringLiteral("SELECT count(*) FROM ZTXXB WHERE ZTNM = :a OR ZTBH = :b"),
                                           {{QStringLiteral(":a"), trimmedName}, {QStringLiteral(":b"), code}});
        // Short-circuit: build runs only when neither the code nor the name is listed.
        if (taken.toInt() > 0 || !build(m_settings, code, false, adminPassword, operatorId))
            throw AccountSetError(kAlreadyExists);
        try {
            Transaction transaction(main);
            main.exec(QStringLiteral("INSERT INTO ZTXXB (ZTBH, ZTNM) VALUES (:code, :name)"),
                      {{QStringLiteral(":code"), code}, {QStringLiteral(":name"), trimmedName}});
            OperationLog::record(main, operatorId, LoggedAction::AccountSetCreated, QStringLiteral("ZTXXB"), code,
                                 OperationLog::change(QString(), trimmedName));
            transaction.commit();
        } catch (const DbError &error) {
            // Another workstation recorded the same code or name meanwhile.
            SqlDriver::create(m_settings)->dropStorage(code);
            throw AccountSetError(main.isUniqueViolation(error) ? kAlreadyExists : error.message());
        }
    } catch (const DbError &error) {
        // Covers failures in opening maindata, in the count query and in build.
        throw AccountSetError(QStringLiteral("创建失败：") + error.message());
    }
}

QList<AccountSetEntry> AccountSetService::list() const
{
    Database main(m_settings, DataConfig::SystemAccountSet);
    QSqlQuery query = main.exec(QStringLiteral("SELECT ZTBH, ZTNM, ztsj FROM ZTXXB"));
    QList<AccountSetEntry> entries;
    while (query.next())
        entries << AccountSetEntry{query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                                   query.value(2).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
    return entries;
}

void AccountSetService::remove(const QString &code, const QString &inUseCode, const QString &operatorId)
{
    // Both refusals come before any connection is opened.
    if (code == DataConfig::SystemAccountSet)
        throw AccountSetError(QStringLiteral("系统帐套不能删除"));
    if (code == inUseCode)
        throw AccountSetError(QStringLiteral("不能删除正在使用的帐套"));
    Database main(m_settings, DataConfig::SystemAccountSet);
    const SqlParams byCode{{QStringLiteral(":A"), code}};
    const QVariant name = main.scalar(QStringLiteral("SELECT ZTNM FROM ZTXXB WHERE ZTBH = :A"), byCode);
    // An invalid value means that ZTXXB has no row for the code.
    if (!name.isValid())
        throw AccountSetError(QStringLiteral("请选择表中数据"));
    // The row goes last: while the drop can still fail, the list keeps
    // naming a set that exists.
    const auto driver = SqlDriver::create(m_settings);
    // Storage that is already gone is skipped, so a listed set without a database still loses its
    // row.
    if (driver->accountSetExists(code))
        driver->dropStorage(code);
    // The set's own log went with it; the list's account set keeps the row.
    Transaction transaction(main);
    main.exec(QStringLiteral("DELETE FROM ZTXXB WHERE ZTBH = :A"), byCode);
    OperationLog::record(main, operatorId, LoggedAction::AccountSetDeleted, QStringLiteral("ZTXXB"), code,
                         OperationLog::change(name.toString().trimmed(), QStringLiteral("已删除")));
    transaction.commit();
}
