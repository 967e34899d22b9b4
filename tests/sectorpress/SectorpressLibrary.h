#pragma once
// The built libsectorpress.so, loaded as the editor loads it: dlopen from
// the program folder and every function bound by name.
#include <dlfcn.h>
#include <string>

class SectorpressLibrary {
public:
    SectorpressLibrary() : m_handle(dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~SectorpressLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    SectorpressLibrary(const SectorpressLibrary&) = delete;
    SectorpressLibrary& operator=(const SectorpressLibrary&) = delete;

    static std::string path() { return VELQUIN_BIN_DIR "/libsectorpress.so"; }
    bool loaded() const { return m_handle != nullptr; }
    void* symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

    template <class F>
    F function(const char* name) const
    {
        return reinterpret_cast<F>(symbol(name));
    }

private:
    void* m_handle;
};
