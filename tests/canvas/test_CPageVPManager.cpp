/*
 * Checks the stored form of a page event, byte by byte, and the list of values that the VP manager
 * keeps by address. The event is written at a new and an old archive version to show where the
 * range fields begin to be stored. The manager puts new records in front, so a search by address
 * meets the newest one first.
 */
#include "canvas/CPageEvent.h"
#include "canvas/CPageVPManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace c_pagevp_manager_test {

using testsupport::hex;

TEST(PageEvent, DefaultsAndTheRangeGate)
{
    CPageEvent e;
    e.m_nEventId = 3;
    e.m_strName = "Function3";
    // A string is stored as the marker fffeff, a length in characters, then UTF-16 with the low
    // byte first: "None" has length 04 and eight bytes.
    const QByteArray head = hex(
        "03000000"                                      // id
        "fffeff04 4e006f006e006500"                     // "None"
        "fffeff04 4e006f006e006500"                     // "None"
        "fffeff00"                                      // value
        "3b000000"                                      // input length 59
        "fffeff09 460075006e006300740069006f006e003300" // "Function3"
        "00000000"                                      // bit position
        "fffeff04 4100750074006f00");                   // "Auto"
    const QByteArray range = hex("fffeff05 36003500350033003500 | fffeff01 3000"); // "65535", "0"
    CArchive out(2018941);
    e.Serialize(out);
    EXPECT_EQ(out.Data().toHex().toStdString(), (head + range).toHex().toStdString());
    // At version 266 the record ends before the two range strings.
    CArchive old(266);
    e.Serialize(old);
    EXPECT_EQ(old.Data().toHex().toStdString(), head.toHex().toStdString());

    CPageEvent back;
    // A value unlike the default shows whether loading touches the field; the old record must
    // leave it as it is.
    back.m_strMaxValue = "x";
    CArchive in(old.Data(), 266);
    back.Serialize(in);
    ASSERT_TRUE(in.IsOk() && in.AtEnd());
    EXPECT_EQ(back.m_strMaxValue, "x");
    EXPECT_EQ(CPageEvent().m_strMaxValue, "65535");
    EXPECT_EQ(CPageEvent().m_strMinValue, "0");
    EXPECT_EQ(CPageEvent().m_nInputLength, 59);
}

TEST(PageVPManager, ValuesByAddress)
{
    CPageVPManager m;
    const auto value = [](const char* vp, const char* text) {
        auto* r = new CVPElement;
        r->m_nKind = 110;
        r->m_strVP = vp;
        r->m_strValue = text;
        return r;
    };
    m.AddValue(value("0x020000", "1"));
    m.AddValue(value("0x020004", "2"));
    // A null record is ignored, so the size stays 2.
    m.AddValue(nullptr);
    ASSERT_EQ(m.GetValues().size(), 2);
    EXPECT_EQ(m.GetValues()[0]->m_strVP, "0x020004"); // newest first

    EXPECT_EQ(m.SetValue("0x020000", "9"), 1);
    EXPECT_EQ(m.GetValues()[1]->m_strValue, "9");
    EXPECT_EQ(m.GetValues()[0]->m_strValue, "2");
    EXPECT_EQ(m.SetValue("0x020008", "9"), 0);
    EXPECT_EQ(m.RemoveValue(""), 0);

    // Two records of one address: the newer one is meant.
    m.AddValue(value("0x020000-name", "3"));
    // The search matches the address at the start of the name, so "0x020000" finds
    // "0x020000-name".
    EXPECT_EQ(m.SetValue("0x020000", "4"), 1);
    EXPECT_EQ(m.GetValues()[0]->m_strValue, "4");
    EXPECT_EQ(m.RemoveValue("0x020000"), 1);
    ASSERT_EQ(m.GetValues().size(), 2);
    // One call removes one record. The older record of the same address remains, still with the
    // "9" set earlier.
    EXPECT_EQ(m.GetValues()[1]->m_strValue, "9");

    CVPElement stranger;
    // A record that was never added is refused, and so is null.
    EXPECT_EQ(m.RemoveRecord(&stranger), 0);
    EXPECT_EQ(m.RemoveRecord(nullptr), 0);
    m.Reset();
    EXPECT_TRUE(m.GetValues().isEmpty());
}

} // namespace c_pagevp_manager_test
