#pragma once
// Serializable objects and their run-time classes.
//
// Every persistent model class derives from CObject, names its class once
// with VQ_DECLARE_SERIAL / VQ_IMPLEMENT_SERIAL, and writes and reads its
// fields in CObject::Serialize. The registry finds a creatable class by the
// name an archive carries.
#include <QByteArray>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    unsigned short m_wSchema;
    CObject* (*m_pfnCreateObject)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

    // The registered class of that name, or nullptr.
    static const CRuntimeClass* FromName(const QByteArray& name);
    // Enters a class into the registry; the first registration of a name wins.
    static void Register(const CRuntimeClass* cls);
};

class CObject {
public:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
    virtual ~CObject();

    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    // Writes the fields when ar is storing, reads them when it is loading.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass() == cls; }
};

namespace fw::detail {
struct ClassRegistrar {
    explicit ClassRegistrar(const CRuntimeClass* cls) { CRuntimeClass::Register(cls); }
};
} // namespace fw::detail

#define VQ_DECLARE_SERIAL(cls)                                                                                        \
public:                                                                                                              \
    static const CRuntimeClass s_runtimeClass;                                                                       \
    static CObject* CreateObject();                                                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define VQ_IMPLEMENT_SERIAL(cls, schema)                                                                              \
    CObject* cls::CreateObject() { return new cls; }                                                                 \
    const CRuntimeClass cls::s_runtimeClass = {#cls, schema, &cls::CreateObject};                                    \
    const CRuntimeClass* cls::GetRuntimeClass() const { return &cls::s_runtimeClass; }                               \
    static const fw::detail::ClassRegistrar s_registrar_##cls(&cls::s_runtimeClass);

#define VQ_RUNTIME_CLASS(cls) (&cls::s_runtimeClass)
