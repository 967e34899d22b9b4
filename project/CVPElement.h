#pragma once
// One initial VP value of a page, set with the page's "Set VP Value"
// command and stored with the page.
#include "fw/archive/CArchive.h"

class CVPElement : public CObject {
    VQ_DECLARE_SERIAL(CVPElement)
public:
    // Kinds of VP the value is for.
    static constexpr int kNumber32 = 110;
    static constexpr int kNumber64 = 111;
    static constexpr int kString = 112;

    void Serialize(CArchive& ar) override;

    int m_nTag = -1;  // 0 when made by the dialog; stored, not otherwise used
    int m_nKind = -1; // kNumber32, kNumber64 or kString
    QString m_strVP;    // the VP address text
    QString m_strValue; // the value as the dialog shows it
};
