#include "app/core/CCorvaneApp.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace {

// Closes every shown top-level window `ms` after the first of them is on
// the screen, the way a user closing the main window would: counted from
// then, so that a start slowed by a busy machine still shows the window for
// that long.
class QuitAfterShown : public QObject {
public:
    explicit QuitAfterShown(int ms) : m_ms(ms) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !m_started) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isTopLevel() && window->isExposed()) {
                m_started = true;
                qApp->removeEventFilter(this);
                QTimer::singleShot(m_ms, qApp, [] {
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        if (w->isWindow() && w->isVisible())
                            w->close();
                    }
                });
            }
        }
        return false;
    }

private:
    int m_ms;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!theApp.InitInstance())
        return theApp.ExitInstance();
    // VELQUIN_QUIT_AFTER_MS lets the start-up smoke tests end the program
    // that long after its window shows.
    const int quitAfter = qEnvironmentVariableIntValue("VELQUIN_QUIT_AFTER_MS");
    std::unique_ptr<QuitAfterShown> quit;
    if (quitAfter > 0)
        quit = std::make_unique<QuitAfterShown>(quitAfter);
    const int code = app.exec();
    theApp.ExitInstance();
    return code;
}
