// stockctl: the administrator's command line over the same services as the
// windows: creating the system account set and new account sets, filling
// an account set with demonstration goods and documents, importing master data,
// checking stock against its ledger and registers, and signing releases for the
// online updater.

#include "ProgramFolder.h"
#include "admin/AccountSetService.h"
#include "admin/BackupService.h"
#include "config/AppConfig.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "documents/DemoDocuments.h"
#include "masterdata/DemoGoods.h"
#include "masterdata/GoodsCatalogService.h"
#include "masterdata/MasterDataImport.h"
#include "schema/Schema.h"
#include "stock/StockCheckService.h"
#include "tools/liveupdate/ReleaseKey.h"
#include "tools/liveupdate/ReleaseManifest.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <new>

namespace {

// One stream on stdout, built on the first call and shared by every command; it buffers, so the
// progress line in demoDocuments flushes it itself.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Usage texts, refusals and errors go to stderr, leaving stdout for results a script may read.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Returns 0 either way: ensureSystemAccountSet is true when it created maindata and false when it
// found it; any exception it lets out reaches main's handlers.
int init(AccountSetService &service)
{
    const bool created = service.ensureSystemAccountSet(AppConfig::defaultPassword());
    out() << (created ? "已创建系统帐套 maindata\n" : "系统帐套 maindata 已经存在，已检查并升级表结构\n");
    return 0;
}

// args still holds the command at index 0, so three entries mean code and name; a wrong count
// prints the usage and exits with 2, the code every command uses for bad arguments.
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

// One tab-separated line per account set: code, name, creation time.
int listAccountSets(AccountSetService &service)
{
    for (const AccountSetEntry &entry : service.list())
        out() << entry.code << '\t' << entry.name << '\t' << entry.createdAt << '\n';
    return 0;
}

// The count of a demo command (its account set code checked); 0 after
// printing the usage or the refusal.
qint64 demoCount(const QStringList &args, const char *usage)
{
    // Examples: "demo-goods 01 500" gives 500; "demo-goods 01 abc" fails to parse, and "demo-goods
    // 01 -5" parses but is not positive, so both print the usage. A valid count is never 0, so 0
    // can stand for refusal.
    bool counted = false;
    const qint64 count = args.size() == 3 ? args.at(2).toLongLong(&counted) : 0;
    if (!counted || count <= 0) {
        err() << "用法: stockctl " << args.first() << " 帐套编号 " << usage << "\n";
        return 0;
    }
    // checkCode gives an empty string for an acceptable code, otherwise the text to print.
    if (const QString refusal = AccountSetService::checkCode(args.at(1)); !refusal.isEmpty()) {
        err() << refusal << "\n";
        return 0;
    }
    return count;
}

// Bad arguments return 2 before the Database is constructed; on success it prints the number
// DemoGoods::add reports.
int demoGoods(const ConnectionSettings &settings, const QStringList &args)
{
    const qint64 count = demoCount(args, "商品数");
    if (count == 0)
        return 2;
    Database db(settings, args.at(1));
    out() << "已添加商品: " << DemoGoods::add(db, count) << "\n";
    return 0;
}

// Half the lines are purchase receipts and half sales deliveries (the odd
// one a receipt), all audited, over the two years before today.
int demoDocuments(const ConnectionSettings &settings, const QStringList &args)
{
    const qint64 count = demoCount(args, "明细行数");
    if (count == 0)
        return 2;
    Database db(settings, args.at(1));
    // For 7 lines: deliveries = 7 / 2 = 3 and receipts = 7 - 3 = 4.
    const qint64 deliveries = count / 2;
    const qint64 written = DemoDocuments::add(db, count - deliveries, deliveries, [](qint64 done, qint64 total) {
        // The carriage return rewrites one line in place on each callback; with no newline, the
        // text shows up only because of the flush.
        out() << "\r已生成 " << done << " / " << total << " 行" << Qt::flush;
    });
    // written is the count add reports, printed beside the requested split.
    out() << "\n已添加入库明细 " << count - deliveries << " 行，出库明细 " << deliveries << " 行，共 " << written
          << " 行\n";
    return 0;
}

// Works on files only; an empty public key means createKeyFile failed, and its error text is
// printed with exit code 1.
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
    // The secret key stays in the file; stdout gets only its path and the public key.
    out() << "私钥已写入 " << args.at(1) << "（请妥善保管，不要放进代码库）\n公钥: " << publicKey << "\n";
    return 0;
}

int signRelease(const QStringList &args)
{
    // value(3) yields an empty string when the argument is missing, so the number can be read
    // before the count is checked without indexing out of range; a number of 0 is treated as bad
    // usage too.
    const qint64 number = ReleaseManifest::releaseNumber(args.value(3).toLatin1());
    if ((args.size() != 4 && args.size() != 5) || number == 0) {
        err() << "用法: stockctl sign-release 发布文件夹 私钥文件 发布号 [版本名]\n"
                 "发布号是正整数，每次发布都要比上一次大\n";
        return 2;
    }
    QString error;
    const std::optional<ReleaseManifest> release =
        ReleaseSignature::signFolder(args.at(1), args.at(2), number, args.value(4), &error);
    if (!release) {
        err() << error << "\n";
        return 1;
    }
    out() << "版本 " << release->version << "（发布号 " << release->release << "），文件 " << release->files.size()
          << " 个，已签名\n";
    // The signing is done by now; this only warns when the key file's public key differs from the
    // one built into the program, and the exit code stays 0. An unreadable key file skips the
    // check.
    QFile keyFile(args.at(2));
    if (keyFile.open(QIODevice::ReadOnly)
        && ReleaseSignature::publicKeyOf(keyFile.readAll()) != QByteArray(MakerReleasePublicKey)) {
        err() << "注意: 这个私钥与程序内置的发布公钥不配对，已安装的程序不会接受这次发布\n";
    }
    return 0;
}

// Reads the file as the import window does and prints what becomes of each
// row; when any row is refused nothing is written and the exit code is 1.
int importMasterData(const ConnectionSettings &settings, const QStringList &args)
{
    // main sends every command starting with import- here, so a name outside this table, such as
    // import-x, gets the usage text.
    static const QHash<QString, ImportKind> kinds{{QStringLiteral("import-goods"), ImportKind::Goods},
                                                  {QStringLiteral("import-customers"), ImportKind::Customers},
                                                  {QStringLiteral("import-suppliers"), ImportKind::Suppliers}};
    if (!kinds.contains(args.at(0)) || args.size() != 3) {
        err() << "用法: stockctl import-goods|import-customers|import-suppliers 帐套编号 文件(.xlsx 或 .csv)\n";
        return 2;
    }
    if (const QString refusal = AccountSetService::checkCode(args.at(1)); !refusal.isEmpty()) {
        err() << refusal << "\n";
        return 2;
    }
    const ImportKind kind = kinds.value(args.at(0));
    const MasterDataImport::Table table = MasterDataImport::readTable(kind, args.at(2));
    // No data rows at all: the message comes from the table, before the Database is constructed,
    // and nothing is written.
    if (table.rows.isEmpty()) {
        err() << MasterDataImport::noRowsMessage(table) << "\n";
        return 1;
    }
    // mapping holds, for each file column, the index of the field it fills or a negative value;
    // columns with blank titles are not listed either way.
    const QList<int> mapping = MasterDataImport::matchTitles(kind, table.titles, table.hidden);
    const QList<MasterDataImport::Field> fields = MasterDataImport::fields(kind);
    out() << (table.sheet.isEmpty() ? QString() : QStringLiteral("工作表: %1, ").arg(table.sheet)) << "标题在第 "
          << table.titleLine << " 行\n";
    for (int column = 0; column < table.titles.size(); ++column) {
        if (mapping.at(column) >= 0)
            out() << "导入的列: " << MasterDataImport::columnLabel(table, column) << " -> "
                  << fields.at(mapping.at(column)).titles.first() << "\n";
        else if (!table.titles.at(column).trimmed().isEmpty())
            out() << "不导入的列: " << MasterDataImport::columnLabel(table, column) << "\n";
    }
    Database db(settings, args.at(1));
    MasterDataImport import(db, kind);
    // Rows are checked first; write() is reached only when no row is refused and there is at least
    // one row.
    const MasterDataImport::Preview preview = import.check(table, mapping, false);
    for (const MasterDataImport::Row &row : preview.rows)
        out() << "第 " << row.line << " 行: " << MasterDataImport::result(row) << "\n";
    if (preview.refused > 0 || preview.rows.isEmpty()) {
        // The two refusals differ: no row came out of the check, or some rows were refused; either
        // way nothing has been written.
        err() << (preview.rows.isEmpty() ? QStringLiteral("文件中没有数据行：第 %1 行以下，导入的列都是空的").arg(table.titleLine)
                                         : QStringLiteral("有 %1 行不能导入，没有写入任何记录").arg(preview.refused))
              << "\n";
        return 1;
    }
    out() << "已导入: " << import.write(preview) << "\n";
    return 0;
}

// Scheduled backups (cron, systemd timers) and restores, with the same file
// format and checks as the backup window.
int backupOrRestore(const ConnectionSettings &settings, const QStringList &args)
{
    // main routes only backup and restore here, so any other first word means a restore.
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
    // Printed only when backup or restore returned; an exception skips it and reaches main.
    out() << (backingUp ? "备份成功: " : "还原成功: ") << args.at(1) << " " << args.at(2) << "\n";
    return 0;
}

// Lists every barcode whose stock row, ledger and registers disagree; the
// exit code is 1 when there is any, so a scheduled check can raise an alarm.
int checkStock(const ConnectionSettings &settings, const QStringList &args)
{
    if (args.size() != 2) {
        err() << "用法: stockctl check-stock 帐套编号\n";
        return 2;
    }
    if (const QString refusal = AccountSetService::checkCode(args.at(1)); !refusal.isEmpty()) {
        err() << refusal << "\n";
        return 2;
    }
    Database db(settings, args.at(1));
    // An account set from before the ledger gets it, opened, as a login would.
    Schema::upgrade(db);
    // Both lists are gathered before anything is printed, so a clean result prints one line and
    // exits 0.
    const QList<StockDifference> differences = StockCheckService(db).differences();
    // Goods that share a barcode share one stock row, which no sum can tell apart.
    const QList<SharedBarcode> shared = GoodsCatalogService(db).sharedBarcodes();
    if (differences.isEmpty() && shared.isEmpty()) {
        out() << "库存核对无差异\n";
        return 0;
    }
    if (!differences.isEmpty()) {
        // A header row, then one tab-separated row per difference, easy to parse in a script.
        out() << StockCheckService::titles().join(QLatin1Char('\t')) << "\n";
        for (const StockDifference &difference : differences)
            out() << StockCheckService::cells(difference).join(QLatin1Char('\t')) << "\n";
        out() << StockCheckService::differencesText(int(differences.size())) << "\n";
    }
    if (!shared.isEmpty())
        out() << GoodsCatalogService::sharedBarcodesText(shared) << "\n";
    // 1 whenever there are differences, shared barcodes or both.
    return 1;
}

}

int main(int argc, char *argv[])
{
    // A console application with no windows, so stockctl needs no display.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("stockctl"));

    QCommandLineParser parser;
    // Help text printed by --help and by showHelp; the commands themselves are dispatched by hand
    // below.
    parser.setApplicationDescription(QStringLiteral(
        "StockDesk administration.\n\n"
        "Commands:\n"
        "  init                             create the system account set maindata (or upgrade it)\n"
        "  create-account-set CODE NAME     create a new account set from the template\n"
        "  list-account-sets                list the account sets recorded in maindata\n"
        "  demo-goods CODE N                add N generated goods to the catalogue of account set CODE\n"
        "  demo-documents CODE N            add N generated audited lines over the two years before today:\n"
        "                                   half purchase receipts, half sales deliveries (the odd line a\n"
        "                                   receipt), over a few hundred goods of the catalogue (300 demo goods\n"
        "                                   are added first when it has none); stock rows follow the lines\n"
        "  release-key KEYFILE              make a release key pair; the secret key goes into the new file KEYFILE\n"
        "  sign-release DIR KEYFILE RELEASE [NAME]\n"
        "                                   write the signed manifest of the release folder DIR as release number\n"
        "                                   RELEASE (larger than every earlier release's; installations refuse a\n"
        "                                   release not newer than theirs), version NAME or else the name of its\n"
        "                                   first .txt file\n"
        "  import-goods|import-customers|import-suppliers CODE FILE\n"
        "                                   import goods, customers or suppliers from an .xlsx or .csv file\n"
        "  backup CODE FILE                 back account set CODE up into FILE (replaced when complete)\n"
        "  restore CODE FILE                replace the rows of account set CODE with those of backup FILE\n"
        "  check-stock CODE                 compare every barcode's stock with its ledger movements and its\n"
        "                                   audited register lines, and list barcodes that several goods\n"
        "                                   share; exit code 1 when any differs or is shared"));
    parser.addHelpOption();
    // --folder replaces the program folder; it is applied before anything reads datacfg.ini or
    // config.ini.
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("Program folder holding datacfg.ini and config.ini "
                                                   "(default: the folder of this executable)."),
                                    QStringLiteral("dir"));
    parser.addOption(folder);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init | create-account-set | list-account-sets | demo-goods | demo-documents | import-... | release-key | sign-release | backup | restore | check-stock"));
    // Handles --help itself and ends the process on it or on an unknown option.
    parser.process(app);

    if (parser.isSet(folder))
        ProgramFolder::setPath(parser.value(folder));
    const QStringList args = parser.positionalArguments();
    // showHelp prints the help and exits with code 2; it does not return.
    if (args.isEmpty())
        parser.showHelp(2);

    // The release commands work on files only, away from any database.
    if (args.first() == QLatin1String("release-key"))
        return releaseKey(args);
    if (args.first() == QLatin1String("sign-release"))
        return signRelease(args);

    // Read only now, after --folder has been applied, and only for commands that touch a database.
    const ConnectionSettings settings = ConnectionSettings::fromDataConfig();
    AccountSetService service(settings);
    // A UserError or a failed allocation from any command ends with its message and exit code 1;
    // other exceptions are not caught here.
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
        if (command == QLatin1String("demo-documents"))
            return demoDocuments(settings, args);
        if (command == QLatin1String("backup") || command == QLatin1String("restore"))
            return backupOrRestore(settings, args);
        if (command == QLatin1String("check-stock"))
            return checkStock(settings, args);
        if (command.startsWith(QLatin1String("import-")))
            return importMasterData(settings, args);
        // Exit codes: 0 for success, 1 for a failure or a finding, 2 for bad usage or an unknown
        // command.
        err() << "未知命令: " << command << "\n";
        return 2;
    } catch (const UserError &e) {
        err() << e.message() << "\n";
    } catch (const std::bad_alloc &) {
        err() << "内存不足，没有写入任何记录\n";
    }
    // Reached only after one of the handlers above has printed its message.
    return 1;
}
