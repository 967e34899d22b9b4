#include "app/core/CCorvaneApp.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    // VELQUIN_QUIT_AFTER_MS lets the start-up smoke tests end the program
    // the way a user closing the main window would.
    const int quitAfter = qEnvironmentVariableIntValue("VELQUIN_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isWindow() && w->isVisible())
                    w->close();
            }
        });
    const int code = app.exec();
    theApp.ExitInstance();
    return code;
}
