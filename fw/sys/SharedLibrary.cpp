/*
 * Wraps one dlopen handle, where null means nothing is loaded; loading, unloading and symbol
 * lookup all go by it.
 */
#include "fw/sys/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace fw {

bool CSharedLibrary::Load(const QString& path)
{
    // Releases the earlier library first, so addresses resolved from it must no longer be used.
    Unload();
    // Each library keeps its own symbols: RTLD_LOCAL.
    m_module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    return m_module != nullptr;
}

void CSharedLibrary::Unload()
{
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
}

void* CSharedLibrary::Resolve(const char* name) const { return m_module ? dlsym(m_module, name) : nullptr; }

} // namespace fw
