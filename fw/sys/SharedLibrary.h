#pragma once
// A shared library loaded at run time (dlopen) and its functions bound by
// name (dlsym); unloaded with the object.
#include <QString>

namespace fw {

class CSharedLibrary {
public:
    CSharedLibrary() = default;
    ~CSharedLibrary() { Unload(); }
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // Loads the library file at `path` with every symbol bound now; false
    // when it is no loadable library.
    bool Load(const QString& path);
    void Unload();
    bool IsLoaded() const { return m_module != nullptr; }

    // The address of the exported symbol `name`; null when it is missing.
    void* Resolve(const char* name) const;
    template <typename F> bool Bind(F*& function, const char* name) const
    {
        function = reinterpret_cast<F*>(Resolve(name));
        return function != nullptr;
    }

private:
    void* m_module = nullptr;
};

} // namespace fw
