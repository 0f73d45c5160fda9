#pragma once

#include <QString>

// The folder of the running executable. Every relative path of the
// installation (settings, pictures, reports, scratch database, data folder)
// is resolved against it, never against the working directory.
class ProgramFolder
{
public:
    static QString path();                          // absolute, with a trailing '/'
    static QString file(const QString &relative);   // path() + relative, or relative when absolute
    // Tests and the command-line tool point the program at another folder.
    static void setPath(const QString &folder);
};
