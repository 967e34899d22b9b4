/*
 * Keeps the table of run-time classes by name, which registration fills and archive loading
 * searches.
 */
#include "fw/archive/CObject.h"

#include <QHash>

namespace {
QHash<QByteArray, const CRuntimeClass*>& registry()
{
    // Built on first use, because registrars in other source files may run before this file's
    // statics.
    static QHash<QByteArray, const CRuntimeClass*> classes;
    return classes;
}
} // namespace

const CRuntimeClass* CRuntimeClass::FromName(const QByteArray& name) { return registry().value(name, nullptr); }

void CRuntimeClass::Register(const CRuntimeClass* cls)
{
    auto& r = registry();
    const QByteArray name(cls->m_lpszClassName);
    if (!r.contains(name))
        r.insert(name, cls);
}

CObject::~CObject() = default;

void CObject::Serialize(CArchive&) {}
