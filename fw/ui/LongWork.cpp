#include "fw/ui/LongWork.h"

#include "fw/base/WorkPoint.h"
#include "fw/ui/HeldMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>

#include <algorithm>

namespace fw {

struct LongWork::State {
    BoxMaker makeBox;
    QElapsedTimer sinceStart; // restarted after a question of the work
    QElapsedTimer sinceServed;
    std::unique_ptr<QDialog> box;
    int done = 0;
    int total = 0;
    int asides = 0;
    bool serving = false;
};

namespace {

thread_local LongWork::State* t_work = nullptr;

std::function<bool()>& boxDue()
{
    static std::function<bool()> due;
    return due;
}

// A window closed through the window system in the middle of the work
// would end the project under it: the request is refused, as a window
// that does not answer would lose it, and the user may close it after.
class CloseRefusal : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

void showProgress(LongWork::State& s)
{
    if (!s.box)
        return;
    if (auto* bar = s.box->findChild<QProgressBar*>()) {
        if (s.total > 0) {
            bar->setRange(0, s.total);
            bar->setValue(std::min(s.done, s.total));
        } else {
            // A bar without a range is busy: it moves by itself.
            bar->setRange(0, 0);
        }
    }
}

} // namespace

LongWork::LongWork(BoxMaker makeBox)
{
    if (t_work)
        return;
    m_state = std::make_unique<State>();
    m_state->makeBox = std::move(makeBox);
    m_state->sinceStart.start();
    m_state->sinceServed.start();
    t_work = m_state.get();
    SetWorkPointServer(&LongWork::serve);
}

LongWork::~LongWork()
{
    if (!m_state)
        return;
    SetWorkPointServer(nullptr);
    t_work = nullptr;
    m_state->box.reset();
    ReleaseHeldWindowMessages();
}

bool LongWork::UnderWay() { return t_work != nullptr; }

void LongWork::SetProgress(int done, int total)
{
    if (!t_work)
        return;
    t_work->done = done;
    t_work->total = total;
    showProgress(*t_work);
}

void LongWork::SetBoxDueForTesting(std::function<bool()> due) { boxDue() = std::move(due); }

QDialog* LongWork::Box() { return t_work && t_work->box && t_work->box->isVisible() ? t_work->box.get() : nullptr; }

void LongWork::serve()
{
    State* s = t_work;
    const std::function<bool()>& due = boxDue();
    if (!s || s->serving || s->asides > 0 || (!due && s->sinceServed.elapsed() < kServeEveryMs))
        return;
    s->serving = true;
    if (!s->box && s->makeBox && (due ? due() : s->sinceStart.elapsed() >= kBoxAfterMs)) {
        s->box.reset(s->makeBox());
        if (s->box) {
            s->box->setModal(true);
            showProgress(*s);
            s->box->show();
        }
    }
    // Neither input nor another program's request (through a socket)
    // starts anything now; both wait for the end of the work.
    CloseRefusal refusal;
    QCoreApplication::instance()->installEventFilter(&refusal);
    HoldWindowMessages(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    HoldWindowMessages(false);
    QCoreApplication::instance()->removeEventFilter(&refusal);
    s->sinceServed.restart();
    s->serving = false;
}

LongWork::Aside::Aside()
{
    State* s = t_work;
    if (!s)
        return;
    ++s->asides;
    if (s->box)
        s->box->hide();
    ReleaseHeldWindowMessages();
}

LongWork::Aside::~Aside()
{
    State* s = t_work;
    if (!s || s->asides == 0)
        return;
    if (--s->asides > 0)
        return;
    // The box, if it was shown, comes back a second later, as at the start.
    s->box.reset();
    s->sinceStart.restart();
    s->sinceServed.restart();
}

} // namespace fw
