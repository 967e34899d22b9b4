#pragma once
// The lifetime of an object as others may watch it: a holder of a plain
// pointer takes a watch from the object's CLifetime member and asks it,
// before each use, whether the object still lives. No callback runs when
// the object goes; the watch simply turns false. One thread only.
#include <memory>

namespace fw {

class CLifetime {
public:
    // True while the object lives; false once it has gone.
    using Watch = std::shared_ptr<const bool>;

    CLifetime() = default;
    // A copy or an assignment is another object with a lifetime of its own.
    CLifetime(const CLifetime&) {}
    CLifetime& operator=(const CLifetime&) { return *this; }
    ~CLifetime()
    {
        if (m_alive)
            *m_alive = false;
    }

    Watch GetWatch() const
    {
        if (!m_alive)
            m_alive = std::make_shared<bool>(true);
        return m_alive;
    }

    static bool IsAlive(const Watch& watch) { return watch && *watch; }

private:
    mutable std::shared_ptr<bool> m_alive;
};

} // namespace fw
