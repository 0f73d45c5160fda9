/*
 * Sets the application's Fusion style and CJK font, installs Qt's Chinese translation of its own
 * texts when found, and loads the skin style sheet from the program folder.
 */
#include "common/windows/AppStyle.h"

#include "ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

void applyAppStyle(QApplication &app)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Noto Sans CJK SC"), 10);
    QApplication::setFont(font);

    // Parented to the application, the translator lives as long as it; when the translation file
    // is missing it stays uninstalled and Qt's texts stay English.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    // The skin names its pictures "skin:<file>", whatever the working folder.
    QDir::addSearchPath(QStringLiteral("skin"), ProgramFolder::file(QStringLiteral("skins")));
    QFile skin(ProgramFolder::file(QStringLiteral("skins/0000.qss")));
    // An unreadable skin file leaves the plain Fusion look.
    if (skin.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(skin.readAll()));
}
