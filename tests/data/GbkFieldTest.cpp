// The fixed-width GBK text fields of the wire bodies and the stock list file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/GbkField.h"

namespace {

using Bytes = std::vector<BYTE>;

struct CleanRow
{
    Bytes in;
    int width;
    Bytes out;
};

TEST(GbkFieldTest, CleanGbkText)
{
    const CleanRow rows[] = {
        {{0x41, 0x42, 0x20, 0x43, 0x44, 0x27, 0x45}, 7, {0x41, 0x42, 0x43, 0x44, 0x45}},
        {{0xB0, 0xA1, 0x20, 0xB0, 0xA1}, 5, {0xB0, 0xA1, 0xB0, 0xA1}},
        {{0xB0, 0x41}, 2, {0x41}},
        // a blank drops a held lead byte
        {{0xB0, 0x20, 0xA1, 0xB0}, 4, {0xA1, 0xB0}},
        // a lead byte left at the end is dropped
        {{0x41, 0xB0}, 2, {0x41}},
        // stops at the first NUL, and after width bytes without one
        {{0x41, 0x00, 0x42}, 3, {0x41}},
        {{0x41, 0x42, 0x43, 0x44}, 2, {0x41, 0x42}},
        {{0x41}, 0, {}},
    };
    for (const CleanRow& r : rows) {
        CString s = CleanGbkText(r.in.data(), r.width);
        EXPECT_EQ(Bytes(s.str().begin(), s.str().end()), r.out);
        CString viaField;
        EXPECT_EQ(ReadGbkField(viaField, r.in.data(), r.width), r.width);
        EXPECT_EQ(viaField, s);
    }
}

TEST(GbkFieldTest, FixedTextWritersPadAndCut)
{
    BYTE buf[8];
    std::memset(buf, 0xEE, sizeof(buf));
    EXPECT_EQ(PadFixedText(buf, "ABCDEFGHIJ", 6), 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 6), "ABCDEF");
    EXPECT_EQ(buf[6], 0xEE) << "nothing written past the field";
    EXPECT_EQ(PadFixedText(buf, "", 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "    ");
    EXPECT_EQ(PadFixedText(buf, "AB", 4), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "AB  ");

    std::memset(buf, 0xEE, sizeof(buf));
    EXPECT_EQ(PutFixedText(buf, "AB", 5), 5);
    EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{'A', 'B', 0, 0, 0, 0xEE}));
    EXPECT_EQ(PutFixedText(buf, "ABCDEFG", 5), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 5), "ABCDE");
}

}  // namespace
