// stockctl: the administrator's command line over the same services as the
// windows: creating the system account set and new account sets, filling
// an account set with demonstration goods, and signing releases for the
// online updater.

#include "ProgramFolder.h"
#include "admin/AccountSetService.h"
#include "config/AppConfig.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "masterdata/DemoGoods.h"
#include "tools/liveupdate/ReleaseKey.h"
#include "tools/liveupdate/ReleaseManifest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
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

int releaseKey(const QStringList &args)
{
    if (args.size() != 2) {
        err() << "用法: stockctl release-key 私钥文件\n";
        return 2;
    }
    QString error;
    const QByteArray publicKey = ReleaseSignature::createKeyFile(args.at(1), &error);
    if (publicKey.isEmpty()) {
        err() << error << "\n";
        return 1;
    }
    out() << "私钥已写入 " << args.at(1) << "（请妥善保管，不要放进代码库）\n公钥: " << publicKey << "\n";
    return 0;
}

int signRelease(const QStringList &args)
{
    if (args.size() != 3 && args.size() != 4) {
        err() << "用法: stockctl sign-release 发布文件夹 私钥文件 [版本名]\n";
        return 2;
    }
    QString error;
    const std::optional<ReleaseManifest> release =
        ReleaseSignature::signFolder(args.at(1), args.at(2), args.value(3), &error);
    if (!release) {
        err() << error << "\n";
        return 1;
    }
    out() << "版本 " << release->version << "，文件 " << release->files.size() << " 个，已签名\n";
    QFile keyFile(args.at(2));
    if (keyFile.open(QIODevice::ReadOnly)
        && ReleaseSignature::publicKeyOf(keyFile.readAll()) != QByteArray(MakerReleasePublicKey)) {
        err() << "注意: 这个私钥与程序内置的发布公钥不配对，已安装的程序不会接受这次发布\n";
    }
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
        "  release-key KEYFILE              make a release key pair; the secret key goes into the new file KEYFILE\n"
        "  sign-release DIR KEYFILE [NAME]  write the signed manifest of the release folder DIR (version NAME,\n"
        "                                   or else the name of its first .txt file)"));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("Program folder holding datacfg.ini and config.ini "
                                                   "(default: the folder of this executable)."),
                                    QStringLiteral("dir"));
    parser.addOption(folder);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init | create-account-set | list-account-sets | demo-goods | release-key | sign-release"));
    parser.process(app);

    if (parser.isSet(folder))
        ProgramFolder::setPath(parser.value(folder));
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        parser.showHelp(2);

    // The release commands work on files only, away from any database.
    if (args.first() == QLatin1String("release-key"))
        return releaseKey(args);
    if (args.first() == QLatin1String("sign-release"))
        return signRelease(args);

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
        err() << "未知命令: " << command << "\n";
        return 2;
    } catch (const UserError &e) {
        err() << e.message() << "\n";
    }
    return 1;
}
