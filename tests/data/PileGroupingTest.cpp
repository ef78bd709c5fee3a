// Profile designations in member and file names, and grouping raw files into piles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PileGrouping.h"

using namespace vardex;

// Checks the way from the names of raw files to an ordered list of piles. The tests begin with a
// single text that ends in a pair of tube numbers, go on to the key that one path and member name
// give together, and then to whole lists that are grouped, sorted and partly refused. The
// comparison that puts pile names in order comes last. The tests share no state, and a grouped or
// refused file is named by its index in the input list.
TEST(PileGrouping, ParsesTheDesignationAtTheEnd) {
    struct Case {
        const char* text;
        const char* pile;
        const char* profile; // nullptr: no designation
    } cases[] = {
        {"24#桩 2-3剖面", "24#桩", "2-3"},
        {"24#桩 2-3", "24#桩", "2-3"},
        {"24#桩2-3剖面", "24#桩", "2-3"},
        {"24#桩 2－3剖面", "24#桩", "2-3"},      // full-width dash
        {"24#桩 ２－３", "24#桩", "2-3"},        // full-width digits
        {"  24#桩 3-1 剖面 \t", "24#桩", "3-1"}, // blanks, the order as written
        {"24#桩\xE3\x80\x80"
         "1-2",
         "24#桩", "1-2"}, // ideographic space
        {"24#桩_1-2", "24#桩", "1-2"},
        {"ZH-12 - 1-2", "ZH-12", "1-2"},
        {"P7 10-12", "P7", "10-12"},
        {"1-2剖面", "", "1-2"},
        {"24#桩", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"桩 2023-1225", nullptr, nullptr}, // a date, not tubes
        {"桩 123-4", nullptr, nullptr},
        {"24#桩 1-1", nullptr, nullptr},
        {"24#桩 0-1", nullptr, nullptr},
        {"24#桩 1-2-", nullptr, nullptr},
        {"24#桩 -3", nullptr, nullptr},
        {"24#桩 1~2", nullptr, nullptr},
        {"24#桩 剖面", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::optional<ProfileDesignation> d = parseProfileDesignation(c.text);
        ASSERT_EQ(d.has_value(), c.profile != nullptr) << c.text;
        // Rows without a designation end here: their pile and profile are null pointers, which the
        // string comparisons below must not receive.
        if (!d)
            continue;
        EXPECT_EQ(d->pile, c.pile) << c.text;
        EXPECT_EQ(d->profile, c.profile) << c.text;
    }
    // The tubes keep the order in which they are written: 12-3 gives 12 and then 3, not sorted.
    std::optional<ProfileDesignation> d = parseProfileDesignation("24#桩 12-3");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->firstTube, 12);
    EXPECT_EQ(d->secondTube, 3);
}

TEST(PileGrouping, MemberNameFirstThenFileName) {
    struct Case {
        const char* path;
        const char* member;
        const char* folder;
        const char* pile;
        const char* profile;
    } cases[] = {
        {"/d/a.CS", "24#桩 1-2剖面", "/d", "24#桩", "1-2"},
        {"/d/24#桩 1-3.CS", "", "/d", "24#桩", "1-3"},
        {"/d/24#桩 1-3.cs", "24#桩", "/d", "24#桩", "1-3"}, // member name without a designation
        {"/d/26#桩 1-3.CS", "25#桩 1-3剖面", "/d", "25#桩", "1-3"},
        {"/d/24#桩/1-2.CS", "1-2剖面", "/d/24#桩", "24#桩", "1-2"}, // the folder names the pile
        {"/d/./x/../24#桩 1-2.CS", "", "/d", "24#桩", "1-2"},
        {"1-2.CS", "", "", "", "1-2"},
        {"/d/试块A.CS", " 梁3- ", "/d", "梁3-", ""}, // a lone file keeps its name
        {"/d/试块A.CS", "", "/d", "试块A", ""},
    };
    for (const Case& c : cases) {
        // A designation in the member name wins over the one in the file name: 25#桩 beats 26#桩.
        // The file name counts when the member name has none.
        PileKey k = pileKeyOf(c.path, c.member);
        EXPECT_EQ(k.folder, c.folder) << c.path;
        EXPECT_EQ(k.pile, c.pile) << c.path;
        EXPECT_EQ(k.profile, c.profile) << c.path;
        // Reads the first character of the expected profile, so "" means that the key must report
        // no designation.
        EXPECT_EQ(k.hasDesignation(), *c.profile != 0) << c.path;
    }
}

TEST(PileGrouping, GroupsByFolderAndPileName) {
    std::vector<PileFile> files = {
        {"/p/A/10#桩 2-3.CS", ""},              // 0
        {"/p/A/10#桩 1-2.CS", ""},              // 1
        {"/p/A/2#桩 1-2.CS", ""},               // 2
        {"/p/B/10#桩 1-2.CS", ""},              // 3: same name, another folder
        {"/p/A/x.CS", "10#桩 1-3剖面"},         // 4: by its member name
        {"/p/A/单独试块.CS", ""},               // 5: no designation
        {"/p/A/10#桩 2-1复测.CS", "10#桩 2-1"}, // 6: the same tube pair as 1
    };
    PileGroups g = groupPileFiles(files);
    // Seven files less one refused make four piles, because 10#桩 of folder B stays apart from that
    // of folder A. The lines below index up to piles[3], so a wrong count has to stop the test.
    ASSERT_EQ(g.piles.size(), 4u);
    // Folder by folder, piles by their numbers.
    EXPECT_EQ(g.piles[0].pile, "2#桩");
    EXPECT_EQ(g.piles[0].files, (std::vector<std::size_t>{2}));
    EXPECT_EQ(g.piles[1].pile, "10#桩");
    EXPECT_EQ(g.piles[1].folder, "/p/A");
    // Files stand in the order of their tube pairs, not of the input: 1 is 1-2, 4 is 1-3 and 0 is
    // 2-3. They run parallel to profiles.
    EXPECT_EQ(g.piles[1].files, (std::vector<std::size_t>{1, 4, 0}));
    EXPECT_EQ(g.piles[1].profiles, (std::vector<std::string>{"1-2", "1-3", "2-3"}));
    EXPECT_EQ(g.piles[2].pile, "单独试块");
    // A file without a designation still has one entry, an empty one, so files and profiles keep
    // the same length.
    EXPECT_EQ(g.piles[2].profiles, (std::vector<std::string>{""}));
    EXPECT_EQ(g.piles[3].folder, "/p/B");
    EXPECT_EQ(g.piles[3].files, (std::vector<std::size_t>{3}));
    ASSERT_EQ(g.refused.size(), 1u);
    EXPECT_EQ(g.refused[0].file, 6u);
    // The refused file writes its pair as 2-1, so the reason has to name it in the ascending form
    // 1-2.
    EXPECT_NE(g.refused[0].reason.find("1-2"), std::string::npos);
}

TEST(PileGrouping, AtMostSixProfilesPerPile) {
    // Five tubes would give ten profiles: the first six by tube pair are the pile.
    std::vector<PileFile> files;
    // Seven pairs, one over the limit. 4-5 comes first in the list but last by tube pair, so
    // keeping the first six of the input would wrongly drop 2-4.
    for (const char* d : {"4-5", "1-2", "1-3", "1-4", "1-5", "2-3", "2-4"})
        files.push_back({std::string("/p/7#桩 ") + d + ".CS", ""});
    PileGroups g = groupPileFiles(files);
    ASSERT_EQ(g.piles.size(), 1u);
    EXPECT_EQ(g.piles[0].profiles,
              (std::vector<std::string>{"1-2", "1-3", "1-4", "1-5", "2-3", "2-4"}));
    ASSERT_EQ(g.refused.size(), 1u);
    EXPECT_EQ(g.refused[0].file, 0u);
    EXPECT_NE(g.refused[0].reason.find("6"), std::string::npos);
}

TEST(PileGrouping, PileNamesInReadingOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {{"2#桩", "10#桩", -1},   {"10#桩", "9#桩", 1}, {"A2", "A2", 0},
                 {"A2", "A2b", -1},       {"B1", "A9", 1},      {"7", "07", 1},
                 {"桩2-1", "桩2-10", -1}, {"", "1", -1}};
    for (const Case& c : cases) {
        // Runs of digits compare as numbers, so 2 comes before 10 although the character 2 is
        // greater than 1. Equal numbers in different spelling still differ: 07 comes before 7. The
        // result is exactly -1, 0 or 1.
        EXPECT_EQ(comparePileNames(c.a, c.b), c.expected) << c.a << " " << c.b;
        // Swapped arguments must give the opposite sign, or a sort using this comparison would
        // have no consistent order.
        EXPECT_EQ(comparePileNames(c.b, c.a), -c.expected) << c.a << " " << c.b;
    }
}
