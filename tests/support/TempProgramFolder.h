#pragma once

#include "ProgramFolder.h"

#include <QTemporaryDir>

#include <memory>

// The program folder of a test: settings and data files go to an empty
// temporary folder, a new one for each test function (call renew() in init()).
class TempProgramFolder
{
public:
    TempProgramFolder() = default;
    ~TempProgramFolder() { ProgramFolder::setPath(QString()); }
    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    // False when the folder cannot be made.
    bool renew()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        ProgramFolder::setPath(m_dir->path());
        return m_dir->isValid();
    }
    QString filePath(const QString &name) const { return m_dir->filePath(name); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
