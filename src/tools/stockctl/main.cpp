// stockctl: the administrator's command line over the same services as the
// windows: creating the system account set and new account sets, and filling
// an account set with demonstration goods.

#include "ProgramFolder.h"
#include "admin/AccountSetService.h"
#include "admin/BackupService.h"
#include "config/AppConfig.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "masterdata/DemoGoods.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int init(AccountSetService &service)
{
    const bool created = service.ensureSystemAccountSet(AppConfig::defaultPassword());
    out() << (created ? "已创建系统帐套 maindata\n" : "系统帐套 maindata 已经存在，已检查并升级表结构\n");
    return 0;
}

int createAccountSet(AccountSetService &service, const QStringList &args)
{
    if (args.size() != 3) {
        err() << "用法: stockctl create-account-set 帐套编号 帐套名称\n";
        return 2;
    }
    service.create(args.at(1), args.at(2), AppConfig::defaultPassword());
    out() << "创建成功: " << args.at(1) << " " << args.at(2) << "\n";
    return 0;
}

int listAccountSets(AccountSetService &service)
{
    for (const AccountSetEntry &entry : service.list())
        out() << entry.code << '\t' << entry.name << '\t' << entry.createdAt << '\n';
    return 0;
}

int demoGoods(const ConnectionSettings &settings, const QStringList &args)
{
    bool counted = false;
    const qint64 count = args.size() == 3 ? args.at(2).toLongLong(&counted) : 0;
    if (!counted || count <= 0) {
        err() << "用法: stockctl demo-goods 帐套编号 商品数\n";
        return 2;
    }
    if (const QString refusal = AccountSetService::checkCode(args.at(1)); !refusal.isEmpty()) {
        err() << refusal << "\n";
        return 2;
    }
    Database db(settings, args.at(1));
    out() << "已添加商品: " << DemoGoods::add(db, count) << "\n";
    return 0;
}

// Scheduled backups (cron, systemd timers) and restores, with the same file
// format and checks as the backup window.
int backupOrRestore(const ConnectionSettings &settings, const QStringList &args)
{
    const bool backingUp = args.first() == QLatin1String("backup");
    if (args.size() != 3) {
        err() << "用法: stockctl " << args.first() << " 帐套编号 文件\n";
        return 2;
    }
    if (const QString refusal = AccountSetService::checkCode(args.at(1)); !refusal.isEmpty()) {
        err() << refusal << "\n";
        return 2;
    }
    Database db(settings, args.at(1));
    BackupService service(db);
    if (backingUp)
        service.backup(args.at(2));
    else
        service.restore(args.at(2));
    out() << (backingUp ? "备份成功: " : "还原成功: ") << args.at(1) << " " << args.at(2) << "\n";
    return 0;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stockctl"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "StockDesk administration.\n\n"
        "Commands:\n"
        "  init                             create the system account set maindata (or upgrade it)\n"
        "  create-account-set CODE NAME     create a new account set from the template\n"
        "  list-account-sets                list the account sets recorded in maindata\n"
        "  demo-goods CODE N                add N generated goods to the catalogue of account set CODE\n"
        "  backup CODE FILE                 back account set CODE up into FILE (replaced when complete)\n"
        "  restore CODE FILE                replace the rows of account set CODE with those of backup FILE"));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("Program folder holding datacfg.ini and config.ini "
                                                   "(default: the folder of this executable)."),
                                    QStringLiteral("dir"));
    parser.addOption(folder);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init | create-account-set | list-account-sets | demo-goods | backup | restore"));
    parser.process(app);

    if (parser.isSet(folder))
        ProgramFolder::setPath(parser.value(folder));
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        parser.showHelp(2);

    const ConnectionSettings settings = ConnectionSettings::fromDataConfig();
    AccountSetService service(settings);
    try {
        const QString command = args.first();
        if (command == QLatin1String("init"))
            return init(service);
        if (command == QLatin1String("create-account-set"))
            return createAccountSet(service, args);
        if (command == QLatin1String("list-account-sets"))
            return listAccountSets(service);
        if (command == QLatin1String("demo-goods"))
            return demoGoods(settings, args);
        if (command == QLatin1String("backup") || command == QLatin1String("restore"))
            return backupOrRestore(settings, args);
        err() << "未知命令: " << command << "\n";
        return 2;
    } catch (const UserError &e) {
        err() << e.message() << "\n";
    }
    return 1;
}
