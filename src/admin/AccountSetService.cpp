#include "admin/AccountSetService.h"

#include "config/DataConfig.h"
#include "db/Database.h"
#include "schema/AccountSetTemplate.h"
#include "schema/Schema.h"

namespace {

const QString kAlreadyExists = QStringLiteral("创建失败！您所创建的帐套信息已经存在");

// Creates the storage, fills it from the template, and removes it again when
// anything after the creation fails.
void createFromTemplate(const ConnectionSettings &settings, const QString &code, bool system,
                        const QString &adminPassword)
{
    const auto driver = SqlDriver::create(settings);
    driver->createStorage(code);
    try {
        Database db(settings, code);
        AccountSetTemplate::apply(db, system, adminPassword);
    } catch (...) {
        try {
            driver->dropStorage(code);
        } catch (const DbError &) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
}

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
    const auto driver = SqlDriver::create(m_settings);
    if (driver->accountSetExists(DataConfig::SystemAccountSet)) {
        Database db(m_settings, DataConfig::SystemAccountSet);
        Schema::upgrade(db);
        return false;
    }
    createSystemAccountSet(adminPassword);
    return true;
}

void AccountSetService::createSystemAccountSet(const QString &adminPassword)
{
    createFromTemplate(m_settings, DataConfig::SystemAccountSet, true, adminPassword);
}

void AccountSetService::create(const QString &code, const QString &name, const QString &adminPassword)
{
    const QString trimmedName = name.trimmed();
    if (const QString problem = checkCode(code); !problem.isEmpty())
        throw AccountSetError(problem);
    if (trimmedName.isEmpty())
        throw AccountSetError(QStringLiteral("请输入帐套名称"));
    try {
        Database main(m_settings, DataConfig::SystemAccountSet);
        const QVariant taken = main.scalar(QStringLiteral("SELECT count(*) FROM ZTXXB WHERE ZTNM = :a OR ZTBH = :b"),
                                           {{QStringLiteral(":a"), trimmedName}, {QStringLiteral(":b"), code}});
        if (taken.toInt() > 0 || SqlDriver::create(m_settings)->accountSetExists(code))
            throw AccountSetError(kAlreadyExists);
        createFromTemplate(m_settings, code, false, adminPassword);
        try {
            main.exec(QStringLiteral("INSERT INTO ZTXXB (ZTBH, ZTNM) VALUES (:code, :name)"),
                      {{QStringLiteral(":code"), code}, {QStringLiteral(":name"), trimmedName}});
        } catch (const DbError &error) {
            // Another workstation recorded the same code or name meanwhile.
            SqlDriver::create(m_settings)->dropStorage(code);
            throw AccountSetError(main.isUniqueViolation(error) ? kAlreadyExists : error.message());
        }
    } catch (const DbError &error) {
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

void AccountSetService::remove(const QString &code, const QString &inUseCode)
{
    if (code == DataConfig::SystemAccountSet)
        throw AccountSetError(QStringLiteral("系统帐套不能删除"));
    if (code == inUseCode)
        throw AccountSetError(QStringLiteral("不能删除正在使用的帐套"));
    Database main(m_settings, DataConfig::SystemAccountSet);
    const SqlParams byCode{{QStringLiteral(":A"), code}};
    if (main.scalar(QStringLiteral("SELECT count(*) FROM ZTXXB WHERE ZTBH = :A"), byCode).toInt() == 0)
        throw AccountSetError(QStringLiteral("请选择表中数据"));
    // The row goes last: while the drop can still fail, the list keeps
    // naming a set that exists.
    const auto driver = SqlDriver::create(m_settings);
    if (driver->accountSetExists(code))
        driver->dropStorage(code);
    main.exec(QStringLiteral("DELETE FROM ZTXXB WHERE ZTBH = :A"), byCode);
}
