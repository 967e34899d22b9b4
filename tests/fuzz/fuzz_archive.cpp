// Feeds arbitrary bytes to the archive reader: strings, counts, object
// lists with nested objects, arrays and plain values, as project files hold
// them. Any crash, overflow or leak is a finding.
#include "fw/archive/CArchive.h"

#include <memory>

namespace {

class CFuzzLeaf : public CObject {
    VQ_DECLARE_SERIAL(CFuzzLeaf)
public:
    int32_t m_value = 0;
    CRect m_rect;
    QList<quint32> m_words;
    void Serialize(CArchive& ar) override
    {
        ar.Exchange(m_value);
        ar.Exchange(m_rect);
        SerializeDWordArray(ar, m_words);
    }
};
VQ_IMPLEMENT_SERIAL(CFuzzLeaf, 0)

class CFuzzNode : public CObject {
    VQ_DECLARE_SERIAL(CFuzzNode)
public:
    ~CFuzzNode() override
    {
        qDeleteAll(m_leaves);
        qDeleteAll(m_nodes);
    }
    QString m_name;
    QList<CFuzzLeaf*> m_leaves;
    QList<CFuzzNode*> m_nodes;
    void Serialize(CArchive& ar) override
    {
        ar.Exchange(m_name);
        SerializeObjectList(ar, m_leaves);
        SerializeObjectList(ar, m_nodes);
        if (ar.GetVersion() > 100) {
            double d = 0;
            ar.Exchange(d);
        }
    }
};
VQ_IMPLEMENT_SERIAL(CFuzzNode, 0)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int version = data[0] & 1 ? 200 : 50;
    CArchive ar(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)), version);
    ar.SetCodePage(data[0] & 2 ? 936 : 1252);
    QList<CFuzzNode*> nodes;
    SerializeObjectList(ar, nodes);
    std::unique_ptr<CObject> any(ar.ReadObject());
    const QString s = ar.ReadString();
    (void)s;
    const quint32 n = ar.ReadCount(4);
    for (quint32 i = 0; i < n && ar.IsOk(); ++i)
        ar.ReadInt32();

    // Whatever was read is written again without trouble.
    if (ar.IsOk()) {
        CArchive out(version);
        SerializeObjectList(out, nodes);
    }
    qDeleteAll(nodes);
    return 0;
}
