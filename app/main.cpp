#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include "app/core/CCorvaneApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(theApp.m_strProductName);
    window.resize(1280, 800);
    window.show();
    // VELQUIN_QUIT_AFTER_MS lets the start-up smoke test end the program the
    // way a user closing the window would.
    const int quitAfter = qEnvironmentVariableIntValue("VELQUIN_QUIT_AFTER_MS");
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &window, &QMainWindow::close);
    return app.exec();
}
