/*
 * Exercises an identifier allocator and two stored record types through their results and their
 * exact archive bytes. The allocator prefers released numbers and otherwise counts up from its
 * next value, so the tests take, reserve and release numbers and then look at both the released
 * list and the counter. The records are written to an archive, compared with hex written by hand,
 * and read back into a fresh object. Where fields depend on the archive version, the versions on
 * both sides of the limit are tried.
 */
#include "project/CSequenceFactory.h"
#include "project/CUnit.h"
#include "project/CVPElement.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace c_sequence_factory_test {

using testsupport::hex;

namespace {

// The numbers stay taken in f afterwards, so a call also serves to prepare a factory with the
// first n in use.
QList<int> produce(CSequenceFactory& f, int n)
{
    QList<int> ids;
    for (int i = 0; i < n; ++i)
        ids.append(f.ProduceSequenceID());
    return ids;
}

QList<quint32> released(const CSequenceFactory& f) { return f.GetReleased(); }

} // namespace

TEST(CSequenceFactory, SmallestReleasedFirst)
{
    CSequenceFactory f;
    EXPECT_EQ(produce(f, 3), (QList<int>{0, 1, 2}));
    f.ReleaseID(1);
    f.ReleaseID(0);
    // After 0, 1 and 2 the counter stands at 3. The two released numbers come back in ascending
    // order, not in the order of release, and only then does the counter move on.
    EXPECT_EQ(produce(f, 3), (QList<int>{0, 1, 3}));
}

TEST(CSequenceFactory, ReleaseKeepsAscendingUniqueList)
{
    CSequenceFactory f;
    produce(f, 10);
    // 2 and 9 are released twice, so eight calls leave six entries.
    for (int id : {5, 2, 9, 2, 7, 0, 9, 3})
        f.ReleaseID(id);
    EXPECT_EQ(released(f), (QList<quint32>{0, 2, 3, 5, 7, 9}));
    EXPECT_TRUE(f.IsReleased(7));
    EXPECT_FALSE(f.IsReleased(8));
}

TEST(CSequenceFactory, ReserveID)
{
    CSequenceFactory f;
    // Reserving 5 on a fresh factory moves the counter to 6 and puts the skipped 0 to 4 on the
    // released list, so they can still be handed out.
    EXPECT_EQ(f.ReserveID(5), 0);
    EXPECT_EQ(released(f), (QList<quint32>{0, 1, 2, 3, 4}));
    EXPECT_EQ(f.GetNext(), 6);
    // 3 lies below the counter and is on the released list, so it is just taken off. The second
    // try returns 1 because 3 is now in use, and changes nothing.
    EXPECT_EQ(f.ReserveID(3), 0);
    EXPECT_EQ(released(f), (QList<quint32>{0, 1, 2, 4}));
    EXPECT_EQ(f.ReserveID(3), 1);
    EXPECT_EQ(released(f), (QList<quint32>{0, 1, 2, 4}));
    // 6 is the counter's own value, so no number is skipped and the list stays as it was.
    EXPECT_EQ(f.ReserveID(6), 0);
    EXPECT_EQ(f.GetNext(), 7);
    // Far beyond the range: refused instead of releasing millions.
    EXPECT_EQ(f.ReserveID(2000000000), 1);
    EXPECT_EQ(f.GetNext(), 7);
}

TEST(CSequenceFactory, RaiseNextAndTakeReleased)
{
    CSequenceFactory f;
    // Unlike ReserveID, this moves the counter past 4 without releasing the numbers it skips. A
    // value below the counter has no effect.
    f.RaiseNext(4);
    EXPECT_EQ(f.GetNext(), 5);
    EXPECT_TRUE(released(f).isEmpty());
    f.RaiseNext(2);
    EXPECT_EQ(f.GetNext(), 5);
    f.ReleaseID(3);
    EXPECT_EQ(f.TakeReleased(3), 1);
    EXPECT_EQ(f.TakeReleased(3), 0);
    f.ReleaseID(1);
    f.RemoveReleased(1);
    EXPECT_FALSE(f.IsReleased(1));
    f.Reset();
    EXPECT_EQ(f.GetNext(), 0);
}

TEST(CSequenceFactory, RunsOutAfter10001Identifiers)
{
    CSequenceFactory f;
    // The numbers 0 to 10000 make 10001. After that -1 reports that none is left, until a released
    // number can be used again.
    for (int i = 0; i <= 10000; ++i)
        ASSERT_EQ(f.ProduceSequenceID(), i);
    EXPECT_EQ(f.ProduceSequenceID(), -1);
    f.ReleaseID(17);
    EXPECT_EQ(f.ProduceSequenceID(), 17);
    EXPECT_EQ(f.ProduceSequenceID(), -1);
}

TEST(CSequenceFactory, StoredForm)
{
    CSequenceFactory f;
    f.ReserveID(3);
    // 1 is already on the released list, which holds 0, 1 and 2 after the reservation, so the
    // stored form must not show it twice.
    f.ReleaseID(1);
    CArchive out(2018941);
    f.Serialize(out);
    // next 4, then the released array: count 3 and the values 0, 1, 2.
    const QByteArray expected = hex("04000000 0300 00000000 01000000 02000000");
    EXPECT_EQ(out.Data(), expected);

    CArchive in(expected, 2018941);
    CSequenceFactory back;
    back.Serialize(in);
    EXPECT_TRUE(in.IsOk());
    EXPECT_EQ(back.GetNext(), 4);
    EXPECT_EQ(released(back), (QList<quint32>{0, 1, 2}));
}

TEST(CUnit, StoredFormAndVersionGate)
{
    CUnit u;
    u.m_nId = 3;
    u.SetName("GPG003(1,5)");
    u.SetFileName("GPG003");
    u.m_nValue1 = 1;
    u.m_nValue2 = 5;
    CArchive out(2018941);
    u.Serialize(out);
    // The id takes four bytes, low byte first. Each string has a marker, its length in characters
    // and two bytes per character: 0B is 11 for GPG003(1,5).
    const QByteArray fields = hex("03000000"
                                  "FF FEFF 0B 470050004700300030003300280031002C0035002900"
                                  "FF FEFF 06 470050004700300030003300");
    EXPECT_EQ(out.Data(), fields + hex("01000000 05000000"));

    struct Case {
        int version;
        QByteArray bytes;
        int value1;
        int value2;
    };
    // The two values are present from version 2018904 on. At 2018903 and below the bytes end after
    // the names, and the values must stay 0.
    const Case cases[] = {
        {2018904, fields + hex("01000000 05000000"), 1, 5},
        {2018941, fields + hex("01000000 05000000"), 1, 5},
        {2018903, fields, 0, 0},
        {2017184, fields, 0, 0},
        {465, fields, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CArchive in(c.bytes, c.version);
        CUnit back;
        back.Serialize(in);
        EXPECT_TRUE(in.IsOk());
        // Together with IsOk this shows that each version reads exactly its own fields, neither
        // stopping early nor running past the end.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(back.m_nId, 3);
        EXPECT_EQ(back.GetName(), "GPG003(1,5)");
        EXPECT_EQ(back.GetFileName(), "GPG003");
        EXPECT_EQ(back.m_nValue1, c.value1);
        EXPECT_EQ(back.m_nValue2, c.value2);
        EXPECT_EQ(back.GetFlag(), 1);
    }
}

TEST(CUnit, CopyFromTakesIdAndNamesOnly)
{
    CUnit a, b;
    a.m_nId = 7;
    a.SetName("DI0007-x");
    a.SetFileName("DI0007-x");
    a.m_nValue1 = 9;
    a.SetFlag(0);
    b.CopyFrom(&a);
    EXPECT_EQ(b.m_nId, 7);
    EXPECT_EQ(b.GetName(), "DI0007-x");
    EXPECT_EQ(b.m_nValue1, 0);
    // The flag of a was cleared, but b keeps its own 1, just as its value stays 0. Copying from
    // null or from itself leaves b as it is.
    EXPECT_EQ(b.GetFlag(), 1);
    b.CopyFrom(nullptr);
    b.CopyFrom(&b);
    EXPECT_EQ(b.m_nId, 7);
}

TEST(CVPElement, StoredForm)
{
    CVPElement e;
    EXPECT_EQ(e.m_nTag, -1);
    EXPECT_EQ(e.m_nKind, -1);
    e.m_nTag = 0;
    e.m_nKind = CVPElement::kString;
    e.m_strVP = "0x000080";
    e.m_strValue = "hi";
    CArchive out(2018941);
    out.WriteObject(&e);
    // WriteObject puts a class header first: the new-class mark, a schema number, the name length
    // 10 and the name. The fields follow, with the kind 112 stored as 70 hex.
    const QByteArray expected = hex("FFFF 0000 0A00") + QByteArray("CVPElement") +
                                hex("00000000 70000000"
                                    "FF FEFF 08 300078003000300030003000380030 00"
                                    "FF FEFF 02 68006900");
    EXPECT_EQ(out.Data(), expected);
    // Reading at version 300 what was written at 2018941 shows that the fields do not depend on
    // the version.
    CArchive in(expected, 300);
    std::unique_ptr<CVPElement> back(in.ReadObjectAs<CVPElement>());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nKind, 112);
    EXPECT_EQ(back->m_strVP, "0x000080");
    EXPECT_EQ(back->m_strValue, "hi");
}

} // namespace c_sequence_factory_test
