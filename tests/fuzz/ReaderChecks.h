#pragma once

#include "admin/BackupSamples.h"
#include "admin/BackupService.h"
#include "tools/liveupdate/ReleaseManifest.h"

#include <QByteArray>
#include <QString>

// What must hold for any input of the file readers, whatever its bytes:
// shared by the bounded fuzz loops of the tests and the libFuzzer targets.
namespace ReaderChecks {

// Empty when the manifest reader refused `text` with a reason, or accepted
// it as a manifest of installable files that writes back to the same
// manifest; otherwise what is wrong.
inline QString manifestFault(const QByteArray &text)
{
    QString error;
    const std::optional<ReleaseManifest> read = ReleaseManifest::parse(text, &error);
    if (!read)
        return error.isEmpty() ? QStringLiteral("refused without a reason") : QString();
    if (read->files.isEmpty() || read->version.isEmpty() || read->release < 0)
        return QStringLiteral("accepted an incomplete manifest");
    for (const ReleaseFile &file : read->files) {
        if (!ReleaseManifest::isInstallableName(file.name) || file.size < 0 || file.sha256.size() != 32)
            return QStringLiteral("accepted the file entry ") + file.name;
    }
    const std::optional<ReleaseManifest> again = ReleaseManifest::parse(read->toText());
    if (!again || again->files != read->files || again->version != read->version || again->release != read->release)
        return QStringLiteral("the manifest does not read back as written");
    return {};
}

// Everything a restore may change: every data table's rows and where the
// next row keys come from.
struct AccountSetState
{
    QMap<QString, QStringList> rows;
    QStringList counters;

    static AccountSetState of(Database &db)
    {
        return {BackupSamples::contents(db), BackupSamples::identityCounters(db)};
    }
    bool operator==(const AccountSetState &) const = default;
};

// Restores `file` into `db`, whose state before is `state`. Empty when the
// file was refused and the account set is exactly as it was, or restored
// and a new line still gets a key of its own (`state` then follows the
// restore and `restored` is set); otherwise what is wrong.
inline QString restoreFault(Database &db, const QString &file, AccountSetState &state, bool *restored = nullptr)
{
    try {
        BackupService(db).restore(file, QStringLiteral("fuzz"));
    } catch (const BackupError &) {
        return AccountSetState::of(db) == state ? QString() : QStringLiteral("a refused restore changed the account set");
    }
    if (restored)
        *restored = true;
    const qint64 highest = db.scalar(QStringLiteral("SELECT coalesce(max(ID), 0) FROM SP_CGB")).toLongLong();
    const qint64 key = BackupSamples::keyOfNewLine(db);
    db.exec(QStringLiteral("DELETE FROM SP_CGB WHERE RK_BH = 'after-restore'"));
    state = AccountSetState::of(db);
    return key > highest ? QString() : QStringLiteral("after the restore a new line takes a key in use");
}

}
