#pragma once
// One object of a kind that the owner of the program installs for code
// below it (the open project, the editor settings, the font library...).
// Until one is installed, or after it is taken away, the slot answers with
// an object of its own, so that code built without the owner still works.
#include <atomic>

namespace fw {

template <class T>
class ServiceSlot {
public:
    T& Get()
    {
        if (T* installed = m_installed.load())
            return *installed;
        static T own;
        return own;
    }
    void Set(T* object) { m_installed.store(object); }

private:
    std::atomic<T*> m_installed{nullptr};
};

} // namespace fw
