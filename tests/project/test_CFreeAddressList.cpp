#include "project/CFreeAddressList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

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
