#pragma once

#include "support/MessageRecorder.h"
#include "support/TestBackend.h"

#include "reports/PrintDatabase.h"

#include <QTemporaryDir>

#include <memory>

// What a working window's test stands on: a throwaway account set, a scratch
// print database and recorded message boxes, made fresh for every test
// function (open() in init(), close() in cleanup(), after the window goes).
class WindowTestBed
{
protected:
    void openBed(const QString &stem)
    {
        m_set = std::make_unique<ScratchAccountSet>(stem);
        m_printDb = std::make_unique<PrintDatabase>(m_home.filePath(QStringLiteral("pttmp.db")));
        if (!m_printDb->open())
            qFatal("the scratch print database does not open");
        m_messages = std::make_unique<MessageRecorder>();
    }
    void closeBed()
    {
        m_messages.reset();
        m_printDb.reset();
        m_set.reset();
    }

    Database &db() { return m_set->db(); }
    int count(const QString &sql) { return db().scalar(sql).toInt(); }

    QTemporaryDir m_home;
    std::unique_ptr<ScratchAccountSet> m_set;
    std::unique_ptr<PrintDatabase> m_printDb;
    std::unique_ptr<MessageRecorder> m_messages;
};
