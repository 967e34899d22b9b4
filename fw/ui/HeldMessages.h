#pragma once
// Window messages held back while long work lets the thread serve its
// timers and repaints (fw::LongWork): no other command starts in its middle.
namespace fw {

// While held, the messages that reach the windows of this thread are kept
// rather than handled (a timer's WM_TIMER is not a message that waits).
// Releasing takes in those still queued, then queues every kept message
// again in the order it came; a window gone by then drops its messages,
// and a waiting sender gets 0 as when a message is dropped.
void HoldWindowMessages(bool hold);
void ReleaseHeldWindowMessages();

} // namespace fw
