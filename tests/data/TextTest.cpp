/*
 * Checks the text helpers on good and broken input: conversion between UTF-8 and GBK, number
 * parsing that never rejects its text, and fixed formatting.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "GbkText.h"
#include "LenientNumber.h"
#include "TextFormat.h"

using namespace vardex;

TEST(Text, GbkBothWays) {
    EXPECT_EQ(utf8ToGbk("单列测试"), "\xB5\xA5\xC1\xD0\xB2\xE2\xCA\xD4");
    EXPECT_EQ(gbkToUtf8("\xB5\xA5\xC1\xD0\xB2\xE2\xCA\xD4"), "单列测试");
    EXPECT_EQ(gbkToUtf8("abc"), "abc");
    // An undecodable byte becomes U+FFFD and the text after it survives.
    EXPECT_EQ(gbkToUtf8("a\xFF"
                        "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(gbkToUtf8("\xB5"), "\xEF\xBF\xBD"); // a lead byte at the end
    EXPECT_EQ(utf8ToGbk("x\xC3(y"), "x?(y");      // broken UTF-8
    // Byte 3 is the first half of the second character, so the cut falls back to 2.
    EXPECT_EQ(gbkCutLength("\xB5\xA5\xC1\xD0", 3), 2u);
}

// The longest numeric prefix counts and the rest is ignored: "1e+" gives 1 because its exponent
// has no digits. Without a prefix the result is 0, and overflow stops at the largest finite value.
TEST(Text, LenientNumbers) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12a", 12},        {"abc", 0},           {"  1.5", 1.5}, {"-2.25x", -2.25},
                 {"+7", 7},          {".5", 0.5},          {"5.", 5},      {"1e3", 1000},
                 {"1e", 1},          {"1e+", 1},           {"", 0},        {"-", 0},
                 {"inf", 0},         {"nan", 0},           {"0x10", 0},    {"1,5", 1},
                 {"1e400", DBL_MAX}, {"-1e400", -DBL_MAX}, {"1e-400", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(lenientToDouble(c.text), c.value) << c.text;
    EXPECT_EQ(lenientToFloat("1e300"), FLT_MAX);
    EXPECT_EQ(lenientToInt("2abc"), 2);
    // Conversion to integers drops the fraction toward zero, so -2.9 gives -2, and out-of-range
    // values stop at the type's limit.
    EXPECT_EQ(lenientToInt(" -2.9"), -2);
    EXPECT_EQ(lenientToInt("99999999999"), 2147483647);
    EXPECT_EQ(clampToInt16(212.9), 212);
    EXPECT_EQ(clampToInt16(-1e9), -32768);
}

TEST(Text, Formats) {
    EXPECT_EQ(formatFixed(3.14159, 2), "3.14");
    EXPECT_EQ(formatFixed(4.0405, 3), "4.040"); // the float nearest 4.0405 lies below it
    EXPECT_EQ(formatFixed(0.0 / 0.0, 2), "--");
    EXPECT_EQ(strprintf("%03d", 7), "007");
}
