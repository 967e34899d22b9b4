#pragma once
// Work the user waits for on the window's thread: an open's load, a save,
// a compile. While the outermost LongWork of the thread lives, each
// fw::WorkPoint() of the work that comes a while after the last one served
// lets the thread serve its timers, repaints and layout. User input waits
// until the work is over, as it always did, and the window messages that
// come up meanwhile are held and handled in their order after it (or before
// the work asks the user something): no other command starts in the middle
// of the work, and nothing that was to follow it runs before it. Once the
// work has taken a second, a modal progress box shows and moves at each
// point served; it goes when the work ends, and stands aside while the
// work asks the user something.
#include <QDialog>

#include <functional>
#include <memory>

namespace fw {

class LongWork {
public:
    // `makeBox` makes the box when it is due; its progress bar (a
    // QProgressBar child) is busy, or counts what SetProgress says.
    using BoxMaker = std::function<QDialog*()>;
    explicit LongWork(BoxMaker makeBox);
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    // Whether long work runs on this thread.
    static bool UnderWay();
    // The box's bar counts `done` of `total` from now on.
    static void SetProgress(int done, int total);
    // The box, once shown; nullptr before and after.
    static QDialog* Box();

    // While one lives, the work is asking the user: the box is hidden, the
    // messages held so far are handled before the question's own loop
    // runs, and the second before the box shows starts again after it.
    class Aside {
    public:
        Aside();
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;
    };

    static constexpr int kBoxAfterMs = 1000;
    static constexpr int kServeEveryMs = 40;

    // A test's hook, in place of the clock: while set, every point serves,
    // and the box shows at the first point served at which `due` holds
    // rather than after kBoxAfterMs; empty: the clock decides.
    static void SetBoxDueForTesting(std::function<bool()> due);

    struct State;

private:
    static void serve();
    std::unique_ptr<State> m_state;
};

} // namespace fw
