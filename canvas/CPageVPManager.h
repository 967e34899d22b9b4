#pragma once
// A page's initial VP values, newest first, stored last in its page file.
#include "fw/archive/CArchive.h"
#include "project/CVPElement.h"

class CPageVPManager : public CObject {
    VQ_DECLARE_SERIAL(CPageVPManager)
public:
    // Texts are matched on the address, the first 8 characters.
    static constexpr int kAddressLength = 8;

    CPageVPManager() = default;
    ~CPageVPManager() override;
    CPageVPManager(const CPageVPManager&) = delete;
    CPageVPManager& operator=(const CPageVPManager&) = delete;

    // Puts a record at the head and takes it over; null is ignored.
    void AddValue(CVPElement* record);
    // The newest record of that address gets the value; 1, or 0 when none.
    int SetValue(const QString& key, const QString& value);
    // Removes the newest record of that address; 0 for an empty key or none.
    int RemoveValue(const QString& key);
    // Removes and deletes a record of the list; 0 when it is not in it.
    int RemoveRecord(CVPElement* record);
    void Reset();
    const QList<CVPElement*>& GetValues() const { return m_values; }

    void Serialize(CArchive& ar) override;
    void Swap(CPageVPManager& other) { m_values.swap(other.m_values); }

private:
    CVPElement* findByAddress(const QString& key) const;

    QList<CVPElement*> m_values;
};
