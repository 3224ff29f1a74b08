#include "window/main_window.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    // A scene file given on the command line (as the desktop's "open with" does).
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        window.open(args.at(1));
    return app.exec();
}
