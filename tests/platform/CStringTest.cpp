/*
 * Checks the GBK string class with fixed inputs and exact results, then the conversions between
 * GBK, UTF-8 and QString. Lengths and positions are counted in bytes, so a Chinese character takes
 * two. The tests share just one constant string, but inside a test the same string is often
 * carried from one check to the next, so moving or dropping a step changes the later expected
 * values.
 */
#include <gtest/gtest.h>

#include <QString>

#include "TestSupport.h"
#include "platform/CString.h"
#include "platform/Gbk.h"

namespace {

struct ExtractRow
{
    const char* what;
    // A plain function pointer, so a row's lambda cannot capture and must spell out its arguments
    // itself.
    CString (*op)(const CString&);
    const char* expected;
};

const CString kHello("hello");

// A negative start moves to 0 without shortening the count: Mid(-2,3) gives "hel", not "h". Counts
// past the end are clipped, and negative counts give an empty string.
TEST(CString, ExtractionOutOfRange)
{
    const ExtractRow rows[] = {
        {"Mid(1,3)", [](const CString& s) { return s.Mid(1, 3); }, "ell"},
        {"Mid(-2,3)", [](const CString& s) { return s.Mid(-2, 3); }, "hel"},
        {"Mid(3,99)", [](const CString& s) { return s.Mid(3, 99); }, "lo"},
        {"Mid(5,1)", [](const CString& s) { return s.Mid(5, 1); }, ""},
        {"Mid(9,1)", [](const CString& s) { return s.Mid(9, 1); }, ""},
        {"Mid(2,-1)", [](const CString& s) { return s.Mid(2, -1); }, ""},
        {"Mid(2)", [](const CString& s) { return s.Mid(2); }, "llo"},
        {"Mid(-1)", [](const CString& s) { return s.Mid(-1); }, "hello"},
        {"Mid(7)", [](const CString& s) { return s.Mid(7); }, ""},
        {"Left(2)", [](const CString& s) { return s.Left(2); }, "he"},
        {"Left(-1)", [](const CString& s) { return s.Left(-1); }, ""},
        {"Left(99)", [](const CString& s) { return s.Left(99); }, "hello"},
        {"Right(2)", [](const CString& s) { return s.Right(2); }, "lo"},
        {"Right(-3)", [](const CString& s) { return s.Right(-3); }, ""},
        {"Right(99)", [](const CString& s) { return s.Right(99); }, "hello"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.op(kHello), CString(r.expected)) << r.what;
}

TEST(CString, AssignmentFromText)
{
    CString s = "x";
    s = "交易所";
    EXPECT_EQ(s, CString("交易所"));
    s = nullptr;
    EXPECT_TRUE(s.IsEmpty());
    // From a pointer into its own text: the tail stays, short or long.
    s = "SH600000";
    // The source lies inside the string being assigned, so its bytes must survive until they are
    // copied.
    s = s.GetString() + 2;
    EXPECT_EQ(s, CString("600000"));
    s = "a text longer than the inline buffer of a string";
    s = s.GetString() + 2;
    EXPECT_EQ(s, CString("text longer than the inline buffer of a string"));
    s = s.GetString();
    EXPECT_EQ(s, CString("text longer than the inline buffer of a string"));
}

TEST(CString, FindAndReverseFind)
{
    CString s("abcabc");
    EXPECT_EQ(s.Find('b'), 1);
    EXPECT_EQ(s.Find('b', 2), 4);
    EXPECT_EQ(s.Find('z'), -1);
    // A start at the length (6) or beyond it finds nothing, while a negative start searches from
    // 0.
    EXPECT_EQ(s.Find('a', 6), -1);
    EXPECT_EQ(s.Find('a', 7), -1);
    EXPECT_EQ(s.Find('a', -5), 0);
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("abcd"), -1);
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('z'), -1);
    EXPECT_EQ(s.FindOneOf("xc"), 2);
}

TEST(CString, SearchSkipsTrailBytesOfDoubleByteCharacters)
{
    // The trail byte of this GBK character is 0x5C, the backslash.
    CString s("\xB1\x5C" "a\\b");
    // Byte 1 is a backslash only as a trail byte; a plain byte search would stop there instead of
    // at 3.
    EXPECT_EQ(s.Find('\\'), 3);
    EXPECT_EQ(s.ReverseFind('\\'), 3);
    CString t(s);
    EXPECT_EQ(t.Replace('\\', '/'), 1);
    EXPECT_EQ(t, CString("\xB1\x5C" "a/b"));
    CString u("\xB1\x5C");
    // Trimming by bytes would cut the character in half and leave a lone lead byte, length 1.
    u.TrimRight('\\');
    EXPECT_EQ(u.GetLength(), 2);
}

TEST(CString, ReplaceRemoveInsertDelete)
{
    CString s("a--b--c");
    EXPECT_EQ(s.Replace("--", "+"), 2);
    EXPECT_EQ(s, CString("a+b+c"));
    // An empty pattern matches nothing here, although Find("") returns 0.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace("+", ""), 2);
    EXPECT_EQ(s, CString("abc"));
    EXPECT_EQ(s.Remove('b'), 1);
    EXPECT_EQ(s, CString("ac"));
    s.Insert(1, "XY");
    EXPECT_EQ(s, CString("aXYc"));
    s.Insert(99, 'z');
    EXPECT_EQ(s, CString("aXYcz"));
    s.Delete(1, 2);
    EXPECT_EQ(s, CString("acz"));
    // Just one character is left from index 2, so the count of 99 is clipped to it.
    s.Delete(2, 99);
    EXPECT_EQ(s, CString("ac"));
    s.Delete(5, 1);
    EXPECT_EQ(s, CString("ac"));
}

TEST(CString, TrimAndCase)
{
    CString s("  \t x y \r\n");
    s.Trim();
    EXPECT_EQ(s, CString("x y"));
    CString t("..ab..");
    t.Trim('.');
    EXPECT_EQ(t, CString("ab"));
    CString u("xyabyx");
    // The argument is a set of characters, not a prefix: TrimRight with the same "xy" also strips
    // the ending "yx".
    u.TrimLeft("xy");
    EXPECT_EQ(u, CString("abyx"));
    u.TrimRight("xy");
    EXPECT_EQ(u, CString("ab"));
    CString c("abc中文def");
    c.MakeUpper();
    EXPECT_EQ(c, CString("ABC中文DEF"));
    c.MakeLower();
    EXPECT_EQ(c, CString("abc中文def"));
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    // The trail bytes 0x41 and 0x61 differ: two characters, not one.
    EXPECT_NE(CString("\xB5\x41").CompareNoCase("\xB5\x61"), 0);
    EXPECT_LT(CString("abc").Compare("abd"), 0);
    EXPECT_GT(CString("b").Compare("abd"), 0);
}

TEST(CString, FormatFollowsPrintf)
{
    CString s;
    // The L suffix matters: %ld reads a long from the variable arguments.
    s.Format("%07ld", 600000L);
    EXPECT_EQ(s, CString("0600000"));
    s.Format("SH%06ld", 1L);
    EXPECT_EQ(s, CString("SH000001"));
    s.Format("%.2f|%5s|%-3d|", 3.14159, "ab", 7);
    EXPECT_EQ(s, CString("3.14|   ab|7  |"));
    std::string longText(1000, 'x');
    s.Format("%s!", longText.c_str());
    EXPECT_EQ(s.GetLength(), 1001);
    s.AppendFormat("%d", 42);
    EXPECT_EQ(s.Right(3), CString("!42"));
}

TEST(CString, BufferAndTokenize)
{
    CString s;
    // Ten characters plus the terminator, hence the 11 given to snprintf.
    char* p = s.GetBuffer(10);
    std::snprintf(p, 11, "abc");
    // With no length given, the new length is taken from the terminator, here 3.
    s.ReleaseBuffer();
    EXPECT_EQ(s, CString("abc"));
    p = s.GetBufferSetLength(2);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, CString("ab"));

    CString line("a,,b;c");
    int pos = 0;
    std::vector<CString> tokens;
    // pos is advanced by each call and becomes -1 when no token is left, so that last result is
    // not stored. The empty field between the two commas is skipped, which leaves three tokens.
    for (CString t = line.Tokenize(",;", pos); pos != -1; t = line.Tokenize(",;", pos))
        tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[2], CString("c"));
}

TEST(CString, LiteralsAreGbkBytes)
{
    // "上证指数" in GBK is eight bytes.
    CString s("上证指数");
    EXPECT_EQ(s.GetLength(), 8);
    // Without the cast, a signed char would hold 0xC9 as -55 and the comparison would fail.
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0xC9);
    EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xCF);
    EXPECT_EQ(testsupport::U8(s), std::string("\xE4\xB8\x8A\xE8\xAF\x81\xE6\x8C\x87\xE6\x95\xB0"));
}

TEST(Gbk, RoundTripsAndSurvivesBadBytes)
{
    const char* texts[] = {"请先登录!", "已经运行一个副本", "宋体", "深证Ａ股", "上证１８０", "plain"};
    for (const char* t : texts) {
        CString g(t);
        std::string u = GbkToUtf8(g);
        EXPECT_EQ(CString(Utf8ToGbk(u)), g);
        EXPECT_EQ(QStringToGbk(GbkToQString(g)), g);
    }
    // A lone lead byte at the end and an invalid pair become U+FFFD.
    EXPECT_EQ(GbkToUtf8(std::string_view("a\x81", 2)), std::string("a\xEF\xBF\xBD"));
    // The literal is split because b is a hex digit and would otherwise join the escape.
    EXPECT_EQ(GbkToUtf8(std::string_view("\xFF" "b", 2)), std::string("\xEF\xBF\xBD" "b"));
    // A character GBK lacks becomes one '?', malformed UTF-8 too.
    EXPECT_EQ(Utf8ToGbk("x\xF0\x9F\x98\x80y"), std::string("x?y"));
    EXPECT_EQ(Utf8ToGbk(std::string_view("\xC3", 1)), std::string("?"));
    EXPECT_EQ(GbkToUtf8(std::string_view()), std::string());
}

}  // namespace
