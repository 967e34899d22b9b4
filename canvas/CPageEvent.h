#pragma once
// One page function: a VP operation that the module runs for its page,
// edited in the page functions dialog and stored with the page.
#include "fw/archive/CArchive.h"

class CPageEvent : public CObject {
    VQ_DECLARE_SERIAL(CPageEvent)
public:
    // Projects from this version on store the value range.
    static constexpr uint32_t kRangeSinceVersion = 267;
    static constexpr int kMaxInputLength = 59;

    void Serialize(CArchive& ar) override;

    int32_t m_nEventId = 0; // 0 to 63, from the element table
    QString m_strCall = QStringLiteral("None");
    QString m_strVpAddress = QStringLiteral("None");
    QString m_strValue;
    int32_t m_nInputLength = kMaxInputLength;
    QString m_strName;
    int32_t m_nBitPosition = 0;
    QString m_strCompileAs = QStringLiteral("Auto");
    QString m_strMaxValue = QStringLiteral("65535");
    QString m_strMinValue = QStringLiteral("0");
};
