/*
 * Copies a table entry and moves it to and from an archive, where storing and loading have to take
 * the same fields in the same order.
 */
#include "project/CUnit.h"

#include "app/core/TextTable.h"

#include "fw/files/PlainFileName.h"

VQ_IMPLEMENT_SERIAL(CUnit, 0)

void CUnit::CopyFrom(const CUnit* other)
{
    if (!other || other == this)
        return;
    m_nId = other->m_nId;
    m_strName = other->m_strName;
    m_strFileName = other->m_strFileName;
}

void CUnit::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(m_nId) << m_strName << m_strFileName << int32_t(m_nValue1) << int32_t(m_nValue2);
        return;
    }
    int32_t id = 0;
    ar >> id >> m_strName >> m_strFileName;
    m_nId = id;
    // Deleting or renumbering the entry works on its file by this name.
    if (ar.IsOk() && !m_strFileName.isEmpty() && !fw::IsPlainFileName(m_strFileName))
        ar.SetError(fw::NotPlainFileNameMessage(
            OutputTextOf(OutputText::TableEntryNamed, {QString::number(id), m_strName}), m_strFileName));
    // Files with an older stamp end the entry after the file name; reading on would consume what
    // follows it, so both values keep what they had.
    if (ar.GetVersion() >= kValuesSinceVersion) {
        int32_t v1 = 0, v2 = 0;
        ar >> v1 >> v2;
        m_nValue1 = v1;
        m_nValue2 = v2;
    }
}
