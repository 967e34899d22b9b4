#pragma once
// Windows that receive messages. A window owns one CMessageTarget; every
// message, posted or sent, reaches its WindowProc on the thread the window
// lives in (the user-interface thread).
//
// A window is named by its handle, a number that is never reused: a message
// posted to a window that is gone is dropped, never delivered to a newer
// window, and no pointer to the window travels with it.
#include "fw/ui/Messages.h"

#include <QObject>

#include <cstdint>

namespace fw {

using WindowHandle = std::uint64_t; // 0: no window

class CMessageRelay;

class CMessageTarget {
public:
    // `owner` is the window's own object: messages are handled in its thread.
    explicit CMessageTarget(QObject* owner);
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    WindowHandle GetSafeHwnd() const { return m_handle; }

    // Handles one message; the default handles none and answers 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Starts (or restarts) timer `id`: WindowProc gets WM_TIMER with
    // wParam = id every `milliseconds`. User-interface thread only.
    void SetTimer(UINT id, int milliseconds);
    void KillTimer(UINT id);
    bool HasTimer(UINT id) const;
    // How many WM_TIMER messages timer `id` has sent so far (tests count
    // ticks rather than time).
    int TimerTicks(UINT id) const;

private:
    friend class CMessageRelay;
    WindowHandle m_handle;
    CMessageRelay* m_relay;
};

// Queues the message for the window; safe from any thread. False when no
// window has that handle.
bool PostMessage(WindowHandle window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Has the window handle the message and returns its answer. On the window's
// own thread it calls WindowProc at once; from another thread it waits
// until the window's thread has handled it (0 when the window is gone or
// goes before it handles the message). The window's thread must not be
// waiting for the caller.
LRESULT SendMessage(WindowHandle window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// True while a window has that handle.
bool IsWindow(WindowHandle window);

} // namespace fw
