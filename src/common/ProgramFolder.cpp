/*
 * Resolves installation paths against the executable's folder, unless setPath has stored an
 * override.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// A function-local static keeps the override in one place, and it is built on first use.
QString &overridden()
{
    static QString folder;
    return folder;
}

QString withSlash(QString folder)
{
    // Makes the path absolute and normalised, for example "/opt/app/../bin" becomes "/opt/bin/".
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
}

QString ProgramFolder::path()
{
    if (!overridden().isEmpty())
        return overridden();
    return withSlash(QCoreApplication::applicationDirPath());
}

QString ProgramFolder::file(const QString &relative)
{
    if (QDir::isAbsolutePath(relative))
        return relative;
    return path() + relative;
}

void ProgramFolder::setPath(const QString &folder)
{
    // An empty folder clears the override, and path() goes back to the executable's folder.
    overridden() = folder.isEmpty() ? QString() : withSlash(folder);
}
