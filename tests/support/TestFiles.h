#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Writes a file into the test's folder and returns its path; a test that
// cannot write its own input stops at once.
inline QString writeTestFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
