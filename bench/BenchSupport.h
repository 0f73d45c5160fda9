#pragma once

// What the benchmarks share: medians of repeated runs (Median.h), and a scratch account
// set from the template on SQLite or on the PostgreSQL server that
// STOCKDESK_TEST_PG names (scripts/test-services.sh), dropped afterwards.

#include "BenchOptions.h"
#include "Median.h"
#include "db/Database.h"
#include "admin/AccountSetService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

class BenchAccountSet
{
public:
    BenchAccountSet(const char *stem, bool postgres)
    {
        m_settings = BenchOptions{0, 0, postgres}.settings(m_folder.path());
        m_code = QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
        AccountSetService::build(m_settings, m_code, false, QStringLiteral("1"));
        m_db = std::make_unique<Database>(m_settings, m_code);
    }
    ~BenchAccountSet()
    {
        m_db.reset();   // the storage is dropped after the last connection closes
        SqlDriver::create(m_settings)->dropStorage(m_code);
    }

    Database &db() { return *m_db; }
    const QString &code() const { return m_code; }
    QString scratchFile(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    ConnectionSettings m_settings;
    QString m_code;
    std::unique_ptr<Database> m_db;
};
