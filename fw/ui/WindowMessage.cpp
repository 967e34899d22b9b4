/*
 * Carries messages between threads to the WindowProc of the window a handle names. PostMessage and
 * SendMessage look the handle up in a locked table and queue an event for that window's relay,
 * which lives in the window's thread and calls WindowProc there. A sender on another thread blocks
 * on a Reply that travels with the event. While a thread holds messages, its relays put them aside
 * until ReleaseHeldWindowMessages queues them again.
 */
#include "fw/ui/WindowMessage.h"

#include "fw/ui/HeldMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace fw {

namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The answer a waiting sender gets; set exactly once, to 0 when the message
// is dropped unhandled.
struct Reply {
    std::promise<LRESULT> promise;
    std::atomic<bool> answered{false};
    void answer(LRESULT value)
    {
        // The first answer wins. After a handled message the event's destructor still answers 0,
        // and a second set_value would throw.
        if (!answered.exchange(true))
            promise.set_value(value);
    }
};

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam, std::shared_ptr<Reply> reply = {})
        : QEvent(kMessageEvent), m_message(message), m_wParam(wParam), m_lParam(lParam), m_reply(std::move(reply))
    {
    }
    ~MessageEvent() override
    {
        // Reached without an answer when Qt discards the event undelivered; the 0 wakes the
        // sender. A held message has moved its reply out, so nothing is answered then.
        if (m_reply)
            m_reply->answer(0);
    }
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::shared_ptr<Reply> m_reply;
};

// Windows by handle. Held while a message is queued, so a window cannot
// finish going away between the look-up and the queueing.
std::mutex g_windowsLock;
std::unordered_map<WindowHandle, CMessageRelay*> g_windows;
std::atomic<WindowHandle> g_nextHandle{1};

struct HeldMessage {
    WindowHandle window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<Reply> reply;
};
// Kept per thread, so holding and releasing must be done on the thread whose windows are meant.
thread_local bool t_holding = false;
thread_local std::vector<HeldMessage> t_held;

} // namespace

// Receives the queued messages and the timers of one window in its thread.
class CMessageRelay : public QObject {
public:
    CMessageRelay(CMessageTarget* target, QObject* owner) : m_target(target)
    {
        // The relay is created without a parent because moveToThread refuses an object that has
        // one.
        if (owner)
            moveToThread(owner->thread());
    }

    bool event(QEvent* e) override
    {
        if (e->type() != kMessageEvent)
            return QObject::event(e);
        auto* m = static_cast<MessageEvent*>(e);
        if (t_holding) {
            // The window is noted by handle, not by pointer, since it may be gone by the release.
            // A waiting sender goes on waiting until then.
            t_held.push_back({m_target->GetSafeHwnd(), m->m_message, m->m_wParam, m->m_lParam, std::move(m->m_reply)});
            return true;
        }
        const LRESULT result = m_target->WindowProc(m->m_message, m->m_wParam, m->m_lParam);
        if (m->m_reply)
            m->m_reply->answer(result);
        return true;
    }

    void timerEvent(QTimerEvent* e) override
    {
        for (const auto& [id, qtId] : m_timers) {
            if (qtId == e->timerId()) {
                ++m_ticks[id];
                m_target->WindowProc(WM_TIMER, id, 0);
                // The handler may have started or stopped timers and so changed the map; the loop
                // must not go on after it.
                return;
            }
        }
    }

    CMessageTarget* m_target;
    std::map<UINT, int> m_timers; // our identifier -> Qt's
    std::map<UINT, int> m_ticks;  // our identifier -> WM_TIMER messages sent
};

CMessageTarget::CMessageTarget(QObject* owner)
    : m_handle(g_nextHandle.fetch_add(1)), m_relay(new CMessageRelay(this, owner))
{
    std::lock_guard<std::mutex> lock(g_windowsLock);
    g_windows.emplace(m_handle, m_relay);
}

CMessageTarget::~CMessageTarget()
{
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        // The handle goes before the relay: posting happens under this lock, so from here on
        // nobody can find the relay and queue to it.
        g_windows.erase(m_handle);
    }
    // Deleting the relay drops the messages still queued for it; a waiting
    // sender then gets 0.
    delete m_relay;
}

LRESULT CMessageTarget::WindowProc(UINT, WPARAM, LPARAM) { return 0; }

void CMessageTarget::SetTimer(UINT id, int milliseconds)
{
    // Without this a restart would overwrite the old Qt identifier, and that timer could no longer
    // be stopped. The tick count is kept across restarts.
    KillTimer(id);
    const int qtId = m_relay->startTimer(milliseconds);
    if (qtId != 0)
        m_relay->m_timers[id] = qtId;
}

int CMessageTarget::TimerTicks(UINT id) const
{
    const auto it = m_relay->m_ticks.find(id);
    return it == m_relay->m_ticks.end() ? 0 : it->second;
}

void CMessageTarget::KillTimer(UINT id)
{
    auto it = m_relay->m_timers.find(id);
    if (it == m_relay->m_timers.end())
        return;
    m_relay->killTimer(it->second);
    m_relay->m_timers.erase(it);
}

bool CMessageTarget::HasTimer(UINT id) const { return m_relay->m_timers.count(id) != 0; }

bool PostMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(g_windowsLock);
    auto it = g_windows.find(window);
    if (it == g_windows.end())
        return false;
    QCoreApplication::postEvent(it->second, new MessageEvent(message, wParam, lParam));
    return true;
}

LRESULT SendMessage(WindowHandle window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::future<LRESULT> answer;
    {
        std::unique_lock<std::mutex> lock(g_windowsLock);
        auto it = g_windows.find(window);
        if (it == g_windows.end())
            return 0;
        CMessageRelay* relay = it->second;
        if (relay->thread() == QThread::currentThread()) {
            // The handler may itself post, send or destroy a window, each of which takes this
            // non-recursive lock. The direct call also passes by any holding.
            lock.unlock();
            return relay->m_target->WindowProc(message, wParam, lParam);
        }
        auto reply = std::make_shared<Reply>();
        answer = reply->promise.get_future();
        QCoreApplication::postEvent(relay, new MessageEvent(message, wParam, lParam, reply));
    }
    // Waits with the lock released, since the window's thread may need it to handle the message.
    return answer.get();
}

// Turning holding off delivers nothing by itself; messages already put aside wait for
// ReleaseHeldWindowMessages.
void HoldWindowMessages(bool hold) { t_holding = hold; }

void ReleaseHeldWindowMessages()
{
    // Nothing held: what is queued stays as it is.
    if (t_held.empty())
        return;
    // Holding is switched on while the queue is drained, so messages still queued line up behind
    // those held earlier. With A held and B queued, the order stays A, B; queueing A again
    // directly would give B, A.
    const bool holding = t_holding;
    t_holding = true;
    QCoreApplication::sendPostedEvents(nullptr, kMessageEvent);
    t_holding = holding;
    std::vector<HeldMessage> held;
    held.swap(t_held);
    std::lock_guard<std::mutex> lock(g_windowsLock);
    for (HeldMessage& m : held) {
        // The window may have gone while its message was held; its sender then gets 0.
        auto it = g_windows.find(m.window);
        if (it != g_windows.end())
            QCoreApplication::postEvent(it->second, new MessageEvent(m.message, m.wParam, m.lParam, std::move(m.reply)));
        else if (m.reply)
            m.reply->answer(0);
    }
}

bool IsWindow(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(g_windowsLock);
    return g_windows.count(window) != 0;
}

} // namespace fw
