#include "window/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt's own dialogs and buttons (the file dialog, "Cancel", …) in the user's
    // language, from the translations Debian's qt6-translations-l10n installs.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    MainWindow window;
    window.show();
    // A scene file given on the command line (as the desktop's "open with" does).
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.open(args.at(1));
    return app.exec();
}
