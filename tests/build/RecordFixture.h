#pragma once
// The page compiler's test fixture: the application's project set up as a
// new project with six pages, pages of elements made by the test, and
// "PAGES.BIN" written and read back by the decoder.
#include "app/core/CCorvaneApp.h"
#include "build/CPageRecordBuilder.h"
#include "canvas/CPageEvent.h"
#include "canvas/CWorkArea.h"
#include "page/CPageElement.h"

#include "../project/ProjectFolderSupport.h"
#include "PagesBinDecoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pagesbin_test {

using testsupport::readFile;
using testsupport::TempFolder;
using testsupport::writeFile;

class PageRecordBuilderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeNewProject(p, tmp.path(), "Demo"));
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(p.NewPage(), i);
    }
    void TearDown() override
    {
        p.DeleteWorkingCopy();
        p.Reset();
    }
    // A page with its elements, owned by the test.
    CWorkArea& page()
    {
        areas.push_back(std::make_unique<CWorkArea>());
        areas.back()->ResetPage();
        return *areas.back();
    }
    // A page with a style-4 tachometer of two icons the project gets
    // (test_ElementRecords.cpp).
    CWorkArea& needleGaugePage();
    static CPageElement& add(CWorkArea& area, int kind, int id, CRect rect = {10, 20, 110, 70})
    {
        auto* e = new CPageElement;
        e->m_elementType = kind;
        e->m_elementID = id;
        e->m_rect = rect;
        area.m_elementTable.GetElementList().append(e);
        return *e;
    }
    pagesbin::File write()
    {
        EXPECT_EQ(builder.WritePagesBin(p.GetModuleOutputDir()), 1);
        bytes = readFile(p.GetModuleOutputDir() + "PAGES.BIN");
        pagesbin::File f = pagesbin::decode(bytes);
        EXPECT_TRUE(f.ok) << f.error.toStdString();
        return f;
    }
    // The one record of one element on page 3.
    pagesbin::Record only(CPageElement& (*fill)(CWorkArea&))
    {
        CWorkArea& area = page();
        fill(area);
        builder.BuildPage(&area, 3);
        const pagesbin::File f = write();
        EXPECT_EQ(f.records.size(), 2u);
        return f.records.size() == 2 ? f.records[1] : pagesbin::Record{QByteArray(200, '\0')};
    }

    TempFolder tmp;
    CProjectManager& p = theApp.m_projectManager;
    CPageRecordBuilder builder;
    std::vector<std::unique_ptr<CWorkArea>> areas;
    QByteArray bytes;
};

// The geometry of every element here: rectangle (10, 20)-(110, 70).
inline void expectHead(const pagesbin::Record& r, uint16_t type, uint16_t length, uint16_t page, uint16_t id)
{
    EXPECT_EQ(r.type(), type);
    EXPECT_EQ(r.length(), length);
    EXPECT_EQ(r.page(), page);
    EXPECT_EQ(r.id(), id);
    EXPECT_EQ(r.u32(8), 0u);
    EXPECT_EQ(r.u32(12), 0u);
}
inline void expectGeometry(const pagesbin::Record& r)
{
    EXPECT_EQ(r.i16(16), 10);
    EXPECT_EQ(r.i16(18), 20);
    EXPECT_EQ(r.u16(20), 100);
    EXPECT_EQ(r.u16(22), 50);
    EXPECT_EQ(r.u16(24), 1);
}

} // namespace pagesbin_test
