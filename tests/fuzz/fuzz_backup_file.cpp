// libFuzzer target for the backup file reader (built with -DSTOCKDESK_FUZZ=ON
// and clang): every input is written as a backup file and restored into an
// embedded account set; a refusal must leave it exactly as it was.
#include "fuzz/ReaderChecks.h"

#include "admin/AccountSetService.h"
#include "db/ConnectionSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Target
{
    QTemporaryDir folder;
    std::unique_ptr<Database> db;
    ReaderChecks::AccountSetState state;

    Target()
    {
        ConnectionSettings settings;
        settings.address = folder.path();
        AccountSetService::build(settings, QStringLiteral("fuzz"), false, QStringLiteral("1"));
        db = std::make_unique<Database>(settings, QStringLiteral("fuzz"));
        BackupSamples::fill(*db);
        state = ReaderChecks::AccountSetState::of(*db);
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_backup_file";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Target target;
    const QString file = target.folder.filePath(QStringLiteral("input.bak"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString fault = ReaderChecks::restoreFault(*target.db, file, target.state);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(fault));
        std::abort();
    }
    return 0;
}
