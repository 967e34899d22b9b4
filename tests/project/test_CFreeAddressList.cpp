#include "project/CFreeAddressList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace c_free_address_list_test {

// The list against an ordered set, over random allocations, releases and
// takes in an area with addresses off the step grid too.
TEST(CFreeAddressList, AgreesWithAnOrderedSet)
{
    const uint32_t first = 0x30000;
    const uint32_t last = 0x3FFF8;
    CFreeAddressList list(first, last);
    std::set<uint32_t> model;
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> address(first - 16, last + 16);
    for (int step = 0; step < 200000; ++step) {
        const uint32_t a = address(random);
        switch (random() % 4) {
        case 0:
        case 1:
            list.Insert(a);
            if (a >= first && a <= last)
                model.insert(a);
            break;
        case 2: {
            const int64_t got = list.TakeFirst();
            if (model.empty()) {
                ASSERT_EQ(got, -1);
            } else {
                ASSERT_EQ(got, *model.begin());
                model.erase(model.begin());
            }
            break;
        }
        case 3:
            ASSERT_EQ(list.Remove(a), model.erase(a) == 1);
            break;
        }
        ASSERT_EQ(list.Count(), static_cast<qsizetype>(model.size()));
    }
    const QList<uint32_t> all = list.ToList();
    ASSERT_EQ(all, QList<uint32_t>(model.begin(), model.end()));
    for (uint32_t a : {first - 1, first, last, last + 1})
        EXPECT_EQ(list.Contains(a), model.count(a) == 1);
}

TEST(CFreeAddressList, AssignKeepsTheStoredOrder)
{
    CFreeAddressList list(0x80, 0x1FF80);
    ASSERT_TRUE(list.Assign({0x80, 0x100, 0x1FF80}));
    EXPECT_EQ(list.ToList(), QList<uint32_t>({0x80, 0x100, 0x1FF80}));
    ASSERT_TRUE(list.Assign({0x100, 0x80, 0x80}));
    EXPECT_EQ(list.ToList(), QList<uint32_t>({0x100, 0x80, 0x80}));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.Assign({0x80, 0x20000}));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.Assign({0x7F}));
    ASSERT_TRUE(list.Assign({}));
    EXPECT_EQ(list.TakeFirst(), -1);
}

// Filling at a step enters what inserting every address at that step
// enters, over spans that end inside a word, on a word's end and past a
// summary word, and steps that do not divide a word.
TEST(CFreeAddressList, FillEveryEqualsInsertingEach)
{
    struct Case {
        uint32_t first, last, step;
    };
    const Case cases[] = {
        {0x80, 0x1FF80, 0x80}, {0x20000, 0x2FFBC, 4}, {0x30000, 0x3DFF8, 8}, {0x80000, 0x8FFFE, 2},
        {0x10, 0x10, 1},       {0x10, 0x4F, 1},       {0x10, 0x50, 1},       {5, 5000, 3},
        {0, 70000, 64},        {7, 300, 100},         {0, 262143, 1},        {1, 63, 32},
    };
    for (const Case& c : cases) {
        CFreeAddressList filled(c.first, c.last), inserted(c.first, c.last);
        filled.Insert(c.first + 1); // dropped by the fill
        filled.FillEvery(c.step);
        for (uint64_t a = c.first; a <= c.last; a += c.step)
            inserted.Insert(static_cast<uint32_t>(a));
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " step " << c.step);
        EXPECT_EQ(filled.Count(), inserted.Count());
        EXPECT_EQ(filled.ToList(), inserted.ToList());
        // Taken in the same order, to the end.
        for (int64_t a = inserted.TakeFirst(); a >= 0; a = inserted.TakeFirst())
            ASSERT_EQ(filled.TakeFirst(), a);
        EXPECT_EQ(filled.TakeFirst(), -1);
    }
}

} // namespace c_free_address_list_test
