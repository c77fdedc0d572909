// The parsers, decoders and text rules of the news data on hand-made inputs:
// the URL list and its lookups, the XML indexes with missing and bad parts,
// the hex text of the web service, line splitting, the today sets, the F10
// names and addresses, the news requests' replies, the column tags and the
// news window's categories.
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "data/StockBasics.h"
#include "news/F10Text.h"
#include "news/NewsCategories.h"
#include "news/NewsStore.h"
#include "news/NewsTags.h"
#include "news/NewsWire.h"
#include "news/UrlList.h"
#include "news/WebContent.h"
#include "news/WebIndex.h"
#include "platform/SystemPath.h"
#include "webservice/SoapEndpoint.h"

using testsupport::U8;

namespace {

// Lets a test write a list of names in braces; the literals are turned into CString one by one, in
// the order given.
std::vector<CString> Texts(std::initializer_list<const char*> list)
{
    std::vector<CString> out;
    for (const char* p : list) out.emplace_back(p);
    return out;
}

}  // namespace

TEST(UrlList, LooksNamesUpExactlyAndFallsBackForTheWebService)
{
    CUrlList list;
    // Before Set has run the two lookups differ: a plain name gives empty text, while the web
    // service address falls back to the built-in base.
    EXPECT_EQ("", list.GetWebUrl("我的首页"));
    EXPECT_EQ(CString(BUILTIN_WEB_SERVICE_BASE), list.GetWebServiceUrl());

    std::vector<CUrlItem> items;
    ASSERT_TRUE(ParseUrlList("<list><taginfo><name>我的首页</name><url>http://a/1</url></taginfo>"
                             "<taginfo><name>我的首页</name><url>http://a/2</url></taginfo>"
                             "<taginfo><name>WebService</name><url>http://wrong</url></taginfo>"
                             "<taginfo><name>webservice </name><url>http://wrong2</url></taginfo>"
                             "<taginfo><name>webservice</name><url></url></taginfo></list>",
                             items));
    ASSERT_EQ(5u, items.size());
    list.Set(items);
    EXPECT_EQ("http://a/1", list.GetWebUrl("我的首页"));
    // Case and a trailing blank count; an empty entry takes the built-in base.
    EXPECT_EQ(CString(BUILTIN_WEB_SERVICE_BASE), list.GetWebServiceUrl());

    // The vector still holds the five old entries when it goes in, among them the webservice one
    // with no address. The new address can only come out below if the old contents no longer
    // count.
    ASSERT_TRUE(ParseUrlList("<list><taginfo><name>webservice</name><url>http://ws:81</url></taginfo></list>", items));
    list.Set(items);
    EXPECT_EQ("http://ws:81", list.GetWebServiceUrl());
}

TEST(UrlList, MissingElementIsEmptyAndBadXmlIsRefused)
{
    std::vector<CUrlItem> items;
    // The url of the second entry is missing: it must not take the name's text.
    ASSERT_TRUE(ParseUrlList("<r><taginfo><name>a</name><url>u</url></taginfo><taginfo><name>b</name></taginfo>"
                             "<taginfo><url>only</url></taginfo></r>",
                             items));
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ("b", items[1].m_strName);
    EXPECT_EQ("", items[1].m_strUrl);
    EXPECT_EQ("", items[2].m_strName);
    EXPECT_EQ("only", items[2].m_strUrl);
    // Broken markup returns false, while a well-formed root without entries is a success with an
    // empty result. Callers can so tell a failed download from a list that is really empty.
    EXPECT_FALSE(ParseUrlList("<html><body>500</bod", items));
    EXPECT_TRUE(ParseUrlList("<r/>", items));
    // The same vector held three entries earlier in this test, so a parser that appended to its
    // output would fail here.
    EXPECT_TRUE(items.empty());
}

TEST(WebIndex, TableNewsFieldsInOrderWithMissingOnesEmpty)
{
    std::vector<NewsTitleRecord> out;
    // The category is not in the XML; the caller passes it, here 2, and it is written into the
    // records. The second Table leaves out seq and source and has a time that is no number.
    ASSERT_TRUE(ParseTableNewsIndex("<NewDataSet><Table><code>600000</code><f001>标题一</f001><seq>123</seq>"
                                    "<date>20240102</date><time>93000</time><source>来源</source><author>作者</author></Table>"
                                    "<Table><code>000001</code><f001>标题二</f001><date>20240102</date><time>x</time>"
                                    "<author>甲</author></Table></NewDataSet>",
                                    2, out));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(2, out[0].nCategory);
    EXPECT_EQ("600000", FieldText(out[0].szCode));
    EXPECT_EQ(U8("标题一"), U8(FieldText(out[0].szTitle)));
    EXPECT_EQ(123, out[0].nNewsId);
    EXPECT_EQ(93000, out[0].nTime);
    EXPECT_EQ(U8("来源"), U8(FieldText(out[0].szSource)));
    // No seq and no source: zero and empty, not the neighbour's text.
    EXPECT_EQ(0, out[1].nNewsId);
    // The time element is present here, but "x" has no leading digits, so it reads as 0 like a
    // missing one.
    EXPECT_EQ(0, out[1].nTime);
    EXPECT_EQ("", FieldText(out[1].szSource));
    EXPECT_EQ(U8("甲"), U8(FieldText(out[1].szAuthor)));
}

TEST(WebIndex, MarqueeWithoutSourceAndOverlongTexts)
{
    // The title is made longer than the 256 bytes of the record's field, so that the cut has to
    // happen inside a run of two-byte characters.
    std::string longTitle;
    for (int i = 0; i < 200; ++i) longTitle += "中";  // 400 bytes
    std::vector<NewsTitleRecord> out;
    ASSERT_TRUE(ParseMarqueeIndex("<r><taginfo><Title>" + longTitle +
                                      "</Title><ID>7</ID><Date>20240102</Date><Time>101500</Time><Sourc>x</Sourc>"
                                      "<author>乙</author></taginfo></r>",
                                  out));
    ASSERT_EQ(1u, out.size());
    // This parser takes no category argument and sets 4 itself, unlike the table news parser.
    EXPECT_EQ(4, out[0].nCategory);
    // The record's title ends with a zero, as its file keeps it: 127 whole
    // characters fit before it.
    EXPECT_EQ(254u, strnlen(out[0].szTitle, 256));
    // The body does hold an element Sourc with the text x, and the record's source must still stay
    // empty.
    EXPECT_EQ("", FieldText(out[0].szSource));
    EXPECT_EQ(U8("乙"), U8(FieldText(out[0].szAuthor)));
    EXPECT_EQ("", FieldText(out[0].szCode));
}

TEST(WebIndex, ColumnListHeadlinesAndF10Index)
{
    std::vector<MenuNavItem> columns;
    // The second entry leaves out free, defalut, Script and file. Its flag must then be 0 and its
    // file name empty, with nothing carried over from the first entry.
    ASSERT_TRUE(ParseMenuNavList("<r><taginfo><name>焦点资讯</name><id>5</id><level>0</level><parentid>0</parentid>"
                                 "<free>1</free><defalut>1</defalut><Script>s</Script><file>jdzx</file></taginfo>"
                                 "<taginfo><name>其他</name><id>6</id><level>1</level><parentid>5</parentid></taginfo></r>",
                                 columns));
    ASSERT_EQ(2u, columns.size());
    EXPECT_EQ(1, columns[0].nExpanded);
    EXPECT_EQ(0, columns[1].nExpanded);
    EXPECT_EQ("jdzx", columns[0].strFile);
    // The parent is named by its id, not by its place in the list: 5 is the id of the first
    // column.
    EXPECT_EQ(5, columns[1].nParentId);
    EXPECT_EQ("", columns[1].strFile);

    std::vector<F9NewsItem> headlines;
    // A headline does not say which column it belongs to. The caller passes the column's name and
    // id, and the parser copies both into the record.
    ASSERT_TRUE(ParseColumnHeadlines("<r><taginfo><NewsID>12345678901234567890123</NewsID><NewsTitles>t</NewsTitles>"
                                     "<Author>a</Author><date>20240102</date><time>90000</time></taginfo></r>",
                                     columns[0].strFullName, columns[0].nId, headlines));
    ASSERT_EQ(1u, headlines.size());
    EXPECT_EQ(U8("焦点资讯"), U8(FieldText(headlines[0].szColumn)));
    EXPECT_EQ(5, headlines[0].nColumnId);
    // The id is kept as text, so its 23 digits cannot overflow a number; the field has room for 20
    // of them.
    EXPECT_EQ(20u, FieldText(headlines[0].szNewsId).str().size());
    EXPECT_EQ("", FieldText(headlines[0].szSource));

    std::vector<F10IndexItem> index;
    ASSERT_TRUE(ParseF10Index("<r><Table><Title>公司概况</Title><File>600000_1.txt</File><Date>2024</Date></Table></r>", index));
    ASSERT_EQ(1u, index.size());
    EXPECT_EQ("600000_1.txt", FieldText(index[0].szFile));
    // An HTML error page sent in place of the index is refused rather than read as an index
    // without entries.
    EXPECT_FALSE(ParseF10Index("<!DOCTYPE html><html><p>error", index));
}

TEST(WebIndex, FieldsAreCutOnCharacterBoundaries)
{
    // The five bytes of text fill this array completely and leave no room for a closing zero.
    // FieldText therefore has to stop at the array's size; code that treats such a field as a C
    // string would read past it.
    char field[5];
    SetFieldText(field, CString("a中文"));  // 1 + 2 + 2 bytes fit exactly
    EXPECT_EQ(U8("a中文"), U8(FieldText(field)));
    SetFieldText(field, CString("ab中文"));  // the second character does not fit whole
    // The text takes 1 + 1 + 2 = 4 bytes, and half of the next character may not go into the
    // fifth. That byte still holds part of the earlier text, so SetFieldText must also clear what
    // it does not fill.
    EXPECT_EQ(U8("ab中"), U8(FieldText(field)));
    // Reading stops at the first character that is no digit; with no digit at the start the result
    // is 0, so a bad number and a real zero look the same to the caller.
    EXPECT_EQ(12, LeadingNumber("12ab"));
    EXPECT_EQ(0, LeadingNumber("ab"));
    EXPECT_TRUE(IsSafeFileToken("jdzx_01"));
    // Path separators and empty text are refused, so that a token can only name a file and not
    // lead to another folder.
    EXPECT_FALSE(IsSafeFileToken("..\\x"));
    EXPECT_FALSE(IsSafeFileToken("a/b"));
    EXPECT_FALSE(IsSafeFileToken(""));
}

TEST(NewsText, HexDecodingAndParagraphs)
{
    // Two hex characters make one byte: 31 is "1" and 32 is "2". The second argument is the number
    // of characters to read, not of bytes to produce.
    EXPECT_EQ("12", HexDecodeText("3132", 4));
    // A single S stands between pairs, takes one character and becomes a line feed, which makes
    // the length 4 + 1 + 4 = 9. The pairs after it are counted from the character behind the S.
    EXPECT_EQ("12\n34", HexDecodeText("3132S3334", 9));
    // A last single character is ignored, also right after an "S".
    EXPECT_EQ("1", HexDecodeText("313", 3));
    EXPECT_EQ("1\n", HexDecodeText("31S3", 4));
    // YS ends a paragraph, while S alone is only a line feed inside one. The paragraphs are then
    // indented by four blanks.
    std::vector<CString> p = DecodeNewsText("3132YS3334");
    ASSERT_EQ(2u, p.size());
    EXPECT_EQ("    12", p[0]);
    EXPECT_EQ("    34", p[1]);
    p = DecodeNewsText("3132S3334");
    ASSERT_EQ(1u, p.size());
    EXPECT_EQ("    12\n34", p[0]);
    // A remainder of fewer than three characters after the last separator is dropped.
    p = DecodeNewsText("3132YS33");
    // The rest "33" is a whole hex pair and would decode to "3", but with two characters it is
    // below the limit of three.
    ASSERT_EQ(1u, p.size());
    // An empty paragraph becomes four blanks; four leading blanks are not doubled.
    p = DecodeNewsText("YS20202020");
    ASSERT_EQ(2u, p.size());
    EXPECT_EQ("    ", p[0]);
    // 20 is the hex code of a blank, so this paragraph already decodes to its own indent.
    EXPECT_EQ("    ", p[1]);
    EXPECT_TRUE(DecodeNewsText("").empty());
}

TEST(NewsText, SplitAndWrapNeverCutACharacter)
{
    std::vector<CString> out;
    // A text exactly as long as the width gives one piece, with no empty piece after it.
    SplitLine(out, "abcd", 4);
    ASSERT_EQ(1u, out.size());
    out.clear();
    SplitLine(out, "ab中文", 3);  // the third byte is a lead byte: cut before it
    // The rest is measured anew after a cut: "中文" has 4 bytes, its third byte is the first half of
    // "文", so the cut falls after "中" and "文" becomes the third piece.
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ("ab", out[0]);
    EXPECT_EQ(U8("中"), U8(out[1]));
    out.clear();
    // Second bytes in the lead range flip the flag too: at an odd width each
    // line ends before the character that would be cut.
    const CString strDouble("\xB0\xA1\xB0\xA1\xB0\xA1");
    WrapText(out, strDouble, 3);
    // Six bytes at width 3 would make two pieces if only bytes were counted; keeping characters
    // whole takes three pieces of two bytes.
    ASSERT_EQ(3u, out.size());
    for (const CString& s : out) EXPECT_EQ(2, s.GetLength());
    out.clear();
    // Width 1 and a double-byte character: an empty piece ends the split.
    SplitLine(out, "中文", 1);
    // A character wider than the line can never be placed, so without this stop the split would
    // make no progress and not end.
    EXPECT_TRUE(out.empty());
}

TEST(NewsStoreRules, TodaySetFilterCapAndTimeGrouping)
{
    std::vector<NewsTitleRecord> today;
    auto add = [&](int16_t kind, const char* code, int id, int time) {
        // Zeroing the record first leaves the fields not set here empty and the texts closed by a
        // zero.
        NewsTitleRecord r{};
        r.nCategory = kind;
        std::strcpy(r.szCode, code);
        r.nNewsId = id;
        r.nDate = 20240102;
        r.nTime = time;
        std::snprintf(r.szTitle, sizeof(r.szTitle), "t%d", id);
        today.push_back(r);
    };
    add(1, "600000", 1, 93000);
    add(1, "600000", 2, 93100);   // within 119 of 93000: shows 93000
    add(1, "600001", 3, 93100);   // another stock
    add(1, "600000", 4, 93200);   // 200 from the anchor: new anchor
    add(2, "", 5, 100000);
    // Twelve more records bring the matches for 600000 to 15, which is more than the cap of 10.
    // They lie 1000 apart, so none of them joins the time group of the one before.
    for (int i = 0; i < 12; ++i) add(1, "600000", 10 + i, 140000 + i * 1000);
    NewsRowSet set;
    LoadTodayNews(today, 1, 600000, set);
    ASSERT_EQ(10, set.Count());
    EXPECT_EQ("1", set.ids[0]);
    // The second row shows the time of its group's anchor: 93100 - 93000 = 100, which is within
    // 119. The times are subtracted as plain HHMMSS numbers, not as seconds.
    EXPECT_EQ("93000", set.times[1]);
    EXPECT_EQ("4", set.ids[2]);
    // The distance is taken from the anchor, not from the row before. Measured from 93100 it would
    // be only 100, and this row would wrongly stay in the group of 93000.
    EXPECT_EQ("93200", set.times[2]);
    // The record of category 2 has no stock code and is still listed when 600000 is passed, so the
    // code does not filter this category.
    LoadTodayNews(today, 2, 600000, set);
    ASSERT_EQ(1, set.Count());
    EXPECT_EQ("5", set.ids[0]);
    LoadMarketNews(today, set);
    EXPECT_EQ(1, set.Count());
    LoadTodayNews(today, 3, 600000, set);
    // The set still held a row from the call before; a category without records has to clear it,
    // not leave it standing.
    EXPECT_EQ(0, set.Count());
}

TEST(NewsStoreRules, UnsafeIdsNameNoCacheFile)
{
    EXPECT_TRUE(IsSafeNewsId("101021001"));
    EXPECT_TRUE(IsSafeNewsId("abcDEF9"));
    EXPECT_FALSE(IsSafeNewsId("..\\..\\x"));
    EXPECT_FALSE(IsSafeNewsId("1/2"));
    EXPECT_FALSE(IsSafeNewsId(""));
    // An id of 41 characters is refused for its length alone, though its characters are allowed.
    EXPECT_FALSE(IsSafeNewsId(CString(std::string(41, '1'))));
    // Kinds 0 and 7 lie outside the range of cached kinds and give an empty folder, which callers
    // must test for before building a path from it.
    EXPECT_TRUE(NewsCacheFolder(0).IsEmpty());
    EXPECT_TRUE(NewsCacheFolder(7).IsEmpty());
    EXPECT_NE(NewsCacheFolder(1), NewsCacheFolder(6));
    EXPECT_EQ("0600000.xml", StockNewsFileName(600000));
    EXPECT_EQ("1000001.xml", StockNewsFileName(1000001));
    // This code stays at six digits while 600000 gets a leading zero, so the name is not simply
    // the number padded to seven places.
    EXPECT_EQ("999999.xml", StockNewsFileName(999999));
}

TEST(NewsStoreRules, CacheFileMatchIsCaseSensitive)
{
    testsupport::TempDir dir;
    // NewsCacheFolder takes only a kind and builds on the application folder, so that folder has
    // to be set before the cache is used.
    SetAppFolder(CString(dir.path().c_str()));
    // The cache keeps the article as the hex text of the service, not as plain text; 3132 must
    // come out as "12" below.
    testsupport::WriteFileBytes(dir.file("Data/webnews/abc.txt"), "3132");
    EXPECT_TRUE(FindCacheFile(NewsCacheFolder(1), "abc.txt"));
    // On a file system that ignores case, just opening the path would find the file. The names
    // themselves have to be compared.
    EXPECT_FALSE(FindCacheFile(NewsCacheFolder(1), "ABC.txt"));
    // A cached article is decoded without any call (no service is running).
    CNewsStore store;
    // The kind picks the cache folder and must be set before the call. GetNewsContent receives the
    // bare id and finds abc.txt by adding the ending.
    store.m_nContentKind = 1;
    EXPECT_TRUE(store.GetNewsContent("abc"));
    ASSERT_EQ(1u, store.Paragraphs().size());
    EXPECT_EQ("    12", store.Paragraphs()[0]);
    // Kind 0 fetches nothing and leaves the paragraphs.
    store.m_nContentKind = 0;
    EXPECT_FALSE(store.GetNewsContent("abc"));
    EXPECT_EQ(1u, store.Paragraphs().size());
}

TEST(NewsStoreRules, StockNewsIndexLimits)
{
    std::vector<StockNewsItem> items;
    const std::string longTitle(100, 'x');
    ASSERT_TRUE(ParseStockNewsIndex("<r><taginfo><NewsID>1</NewsID><NewsTitles>" + longTitle +
                                        "</NewsTitles><Author>a</Author><date>20240102</date><time>0930</time></taginfo></r>",
                                    items));
    ASSERT_EQ(1u, items.size());
    // The title of 100 characters is cut to the limit of 80, and the entry is kept.
    EXPECT_EQ(80, items[0].strTitle.GetLength());
    EXPECT_EQ("", items[0].strSource);
    EXPECT_EQ("20240102", items[0].strDate);
    EXPECT_FALSE(ParseStockNewsIndex("not xml <", items));
}

TEST(F10Files, NamesAndAddresses)
{
    // Without a file name from the index the first document, _1, is taken.
    EXPECT_EQ("SH600000_1.txt", F10DocumentName(600000, ""));
    EXPECT_EQ("SH1000000_1.txt", F10DocumentName(1000000, ""));
    // Codes above 1000000 belong to SZ, and the digits are what remains after taking 1000000 away:
    // 1000001 gives 000001. The line before shows that 1000000 itself still counts as SH.
    EXPECT_EQ("SZ000001_1.txt", F10DocumentName(1000001, ""));
    // The name from the index has no exchange in front, so the prefix is added and the document
    // number 3 is kept.
    EXPECT_EQ("SH600000_3.txt", F10DocumentName(600000, "600000_3.txt"));
    EXPECT_EQ("http://h/MorvaneServices/txt/F10/SH/600000/600000.xml", F10IndexUrl("http://h", 600000));
    EXPECT_EQ("http://h/MorvaneServices/txt/F10/SZ/000001/000001.xml", F10IndexUrl("http://h", 1000001));
    // The document name is taken apart again: SH becomes a folder, the six digits become the next
    // one, and the file itself is named without the exchange.
    EXPECT_EQ("http://h/MorvaneServices/txt/F10/SH/600000/600000_1.txt", F10DocumentUrl("http://h", "SH600000_1.txt"));
    // The document number can have two digits, so the name has no fixed length.
    EXPECT_EQ("http://h/MorvaneServices/txt/F10/SH/600000/600000_10.txt", F10DocumentUrl("http://h", "SH600000_10.txt"));
    EXPECT_EQ("http://h/MorvaneServices/txt/F10/SZ/000001/000001_2.txt", F10DocumentUrl("http://h", "SZ000001_2.txt"));
    EXPECT_TRUE(IsSafeF10Name("SH600000_10.txt"));
    EXPECT_FALSE(IsSafeF10Name("SH600000_..\\..\\x.txt"));
    EXPECT_FALSE(IsSafeF10Name("SH60000a_1.txt"));
    // Exactly six digits are required. F10DocumentName gives this very name for 1000000, so a
    // built name has to pass this check as well.
    EXPECT_FALSE(IsSafeF10Name("SH1000000_1.txt"));
}

TEST(F10Files, LoadTextRefusesErrorPages)
{
    testsupport::TempDir dir;
    SetAppFolder(CString(dir.path().c_str()));
    testsupport::WriteFileBytes(dir.file("a.txt"), "line1\r\nline2\n\nlast");
    std::vector<CString> lines = LoadF10Text(GetAppFolder() + "a.txt");
    // Only the line feed ends a line: the carriage return stays on the first one, the empty line
    // counts, and the last needs no line feed behind it.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("line1\r", lines[0]);
    EXPECT_EQ("", lines[2]);
    EXPECT_EQ("last", lines[3]);
    testsupport::WriteFileBytes(dir.file("b.txt"), "<!DOCTYPE html>\n<html>");
    lines = LoadF10Text(GetAppFolder() + "b.txt");
    ASSERT_EQ(1u, lines.size());
    // The error page has two lines, but neither is shown; one line with the fixed text takes their
    // place.
    EXPECT_EQ(CString(F10_NO_DOCUMENT), lines[0]);
    // An empty path gives the same single line as an error page, so the caller has something to
    // show in both cases.
    lines = LoadF10Text(CString());
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(CString(F10_NO_DOCUMENT), lines[0]);
}

TEST(NewsWireCodec, HeadlineReplyRowsBoundsAndZRule)
{
    std::vector<BYTE> body;
    // Numbers go out high byte first: 500 is 0x01F4 and becomes 01, F4. The decoder has to read
    // them in this order on every machine.
    auto s16 = [&](int v) { body.push_back(BYTE(v >> 8)), body.push_back(BYTE(v)); };
    auto s32 = [&](int v) { for (int s = 24; s >= 0; s -= 8) body.push_back(BYTE(unsigned(v) >> s)); };
    auto text = [&](const std::string& t) { body.insert(body.end(), t.begin(), t.end()); };
    // The header has 2 + 10 + 1 + 3 * 2 = 19 bytes: category, code padded with blanks, a zero byte
    // and three numbers, of which the first, 45, comes back as nLast.
    s16(500);
    text("0600000   ");
    body.push_back(0);
    s16(45);
    s16(40);
    s16(10);
    // Rows 44 down to 40; the first title is 300 bytes.
    for (int i = 44; i >= 40; --i) {
        // A row is its number, the date, the length of the title, the title and a code of ten
        // bytes, so it takes 20 bytes besides the title.
        s32(i);
        s32(20240102);
        const std::string title = i == 44 ? std::string(300, 'a') : (i == 43 ? "abc-Zdef" : "plain");
        s16(static_cast<int>(title.size()));
        text(title);
        text("0600000   ");
    }
    HeadlineReply reply;
    ASSERT_TRUE(DecodeHeadlineReply(body.data(), static_cast<int>(body.size()), reply));
    EXPECT_EQ(500, reply.nCategory);
    EXPECT_EQ("0600000", reply.strCode);
    EXPECT_EQ(45, reply.nLast);
    ASSERT_EQ(5u, reply.rows.size());
    EXPECT_EQ(44, reply.rows[0].first);
    // The title is cut to 255 bytes and a zero, but the decoder must still step over the full 300.
    // Stepping over only what it kept would put the next row out of place.
    EXPECT_EQ(255u, strnlen(reply.rows[0].second.szTitle, 256));
    // The Z rule is applied while decoding: the text before "-Z" and the dash are dropped.
    EXPECT_EQ("Zdef", FieldText(reply.rows[1].second.szTitle));
    EXPECT_EQ("plain", FieldText(reply.rows[2].second.szTitle));
    // The rows carry no category of their own; it is copied from the header.
    EXPECT_EQ(500, reply.rows[4].second.nCategory);

    // A body cut inside the third row: two rows, nothing read beyond.
    HeadlineReply cut;
    // The sum is 19 + 320 + 28 + 6 = 373: the header, the two first rows whole, and 6 of the 10
    // bytes that stand before the third title.
    const int nCut = 19 + 2 * 0 + (4 + 4 + 2 + 300 + 10) + (4 + 4 + 2 + 8 + 10) + 6;
    ASSERT_TRUE(DecodeHeadlineReply(body.data(), nCut, cut));
    EXPECT_EQ(2u, cut.rows.size());
    // Ten bytes do not even hold the header of 19, so this fails, whereas a body cut in the rows
    // still succeeds with the rows it has.
    EXPECT_FALSE(DecodeHeadlineReply(body.data(), 10, cut));
    EXPECT_EQ("Zdef", ApplyZRule("abc-Zdef"));
    EXPECT_EQ("abc", ApplyZRule("abc"));
    EXPECT_EQ(22u, BuildHeadlineRequest(20240101, 20240102, 0, "", 20).size());
}

TEST(NewsWireCodec, NewsTextAndF10BaseReplies)
{
    std::vector<BYTE> body;
    auto s16 = [&](int v) { body.push_back(BYTE(v >> 8)), body.push_back(BYTE(v)); };
    auto s32 = [&](int v) { for (int s = 24; s >= 0; s -= 8) body.push_back(BYTE(unsigned(v) >> s)); };
    s32(77);
    s32(20240102);
    s16(3);
    s16(0);
    s16(5);  // claims five lines, holds two
    s16(90);
    body.insert(body.end(), 90, 'x');
    s16(2);
    body.push_back('o');
    body.push_back('k');
    NewsTextReply reply;
    ASSERT_TRUE(DecodeNewsTextReply(body.data(), static_cast<int>(body.size()), reply));
    EXPECT_EQ(77, reply.nNewsId);
    EXPECT_EQ(3, reply.nTotal);
    ASSERT_EQ(2u, reply.lines.size());
    EXPECT_EQ(80, reply.lines[0].GetLength());
    EXPECT_EQ("ok", reply.lines[1]);

    std::vector<BYTE> f10(380, 0);
    // Writes a four-byte number, high byte first, at a fixed offset; the fields of this body are
    // found by position alone.
    auto put = [&](int at, unsigned v) { for (int k = 0; k < 4; ++k) f10[at + k] = BYTE(v >> (24 - 8 * k)); };
    put(0, 600000);
    put(4, 123456);
    put(12, 1500);
    put(20, 20231231);
    // The nine bytes are copied without a closing zero; the zeros the body was filled with end the
    // text.
    std::memcpy(&f10[124], "buy 'now'", 9);
    StockBasicsReply base;
    ASSERT_TRUE(DecodeStockBasicsReply(f10.data(), 380, base));
    EXPECT_EQ(600000, base.nFullCode);
    // The number of shares travels in hundredths: 123456 / 100 = 1234.56. The figures per share
    // are in thousandths: 1500 / 1000 = 1.5.
    EXPECT_FLOAT_EQ(1234.56f, base.fTotalShares);
    EXPECT_FLOAT_EQ(1.5f, base.fEps);
    EXPECT_EQ(20231231, base.nReportDate);
    // Blanks and single quotes are taken out of the advice text, also in its middle.
    EXPECT_EQ("buynow", base.strAdvice);
    // One byte less than 380 is refused as a whole; there is no partly filled result as with the
    // headlines.
    EXPECT_FALSE(DecodeStockBasicsReply(f10.data(), 379, base));
    // A loss-making company's figures per share are negative.
    put(12, static_cast<unsigned>(-156));
    // The cast keeps the bits of the negative number, so the decoder must read the field as
    // signed. Read as unsigned, -1250 would be 4294966046 and give a value in the millions instead
    // of -1.25.
    put(16, static_cast<unsigned>(-1250));
    ASSERT_TRUE(DecodeStockBasicsReply(f10.data(), 380, base));
    EXPECT_FLOAT_EQ(-0.156f, base.fEps);
    EXPECT_FLOAT_EQ(-1.25f, base.fNavPerShare);
    // The body ended at 380 bytes, so the flag tells the caller that the ratios were not sent,
    // which zeros alone could not show.
    EXPECT_FALSE(base.bRatios);
    // The single-stock page's reply is the same body with three ratios after
    // it: the figures before them read alike.
    f10.resize(392, 0);
    // The ratios are signed thousandths as well: -12500 gives -12.5 and 2350 gives 2.35. The third
    // one, at offset 388, stays zero.
    put(380, static_cast<unsigned>(-12500));
    put(384, 2350);
    StockBasicsReply page;
    ASSERT_TRUE(DecodeStockBasicsReply(f10.data(), 392, page));
    EXPECT_TRUE(page.bRatios);
    EXPECT_FLOAT_EQ(-12.5f, page.fPe);
    EXPECT_FLOAT_EQ(2.35f, page.fPb);
    EXPECT_EQ(base.nFullCode, page.nFullCode);
    // Exact comparison of floats is right here, since both replies run the same bytes through the
    // same arithmetic.
    EXPECT_EQ(base.fTotalShares, page.fTotalShares);
    EXPECT_EQ(base.fEps, page.fEps);
    EXPECT_EQ(base.fNavPerShare, page.fNavPerShare);
    EXPECT_EQ(base.nReportDate, page.nReportDate);
    EXPECT_EQ(base.strAdvice, page.strAdvice);
}

TEST(NewsTagsRules, WholeNamesMarkAndChoicesPropagate)
{
    std::vector<F9TagItem> tags;
    ASSERT_TRUE(ParseF9Tags("<r><taginfo><name>资讯</name><id>1</id><level>0</level><parentid>0</parentid></taginfo>"
                            "<taginfo><name>资讯快递</name><id>2</id><level>0</level><parentid>0</parentid></taginfo>"
                            "<taginfo><name>子一</name><id>3</id><level>1</level><parentid>1</parentid></taginfo></r>",
                            tags));
    ASSERT_EQ(3u, tags.size());
    // The saved longer name marks the longer tag, not the shorter one before it.
    MarkChosenTags(tags, Texts({"资讯快递"}));
    EXPECT_EQ(0, tags[0].m_nChosen);
    EXPECT_EQ(1, tags[1].m_nChosen);
    tags[0].m_nChosen = 1;
    // The argument is the place in the list, not the tag's id. The choice of the tag at 0, whose
    // id is 1, goes to the tags whose parent id is 1.
    PropagateChoice(tags, 0);
    EXPECT_EQ(1, tags[2].m_nChosen);
    tags[2].m_nChosen = 0;
    PropagateChoice(tags, 2);  // a sub-tag changes nothing else
    EXPECT_EQ(1, tags[0].m_nChosen);

    testsupport::TempDir dir;
    // Nothing in this test creates the folder Group, so saving has to make it.
    const CString strPath = CString(dir.path().c_str()) + "\\Group\\DefaultTagF9.txt";
    ASSERT_TRUE(SaveChosenTags(tags, strPath));
    // Only chosen tags are written, one name to a line with CR LF after it; the third tag was
    // cleared above and is missing.
    EXPECT_EQ(U8("资讯\r\n资讯快递\r\n"), U8(CString(testsupport::ReadFileBytes(dir.file("Group/DefaultTagF9.txt")))));
    const std::vector<CString> names = LoadChosenColumns(strPath);
    // Reading back drops the line ends, and the one after the last name does not make a third,
    // empty name.
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(U8("资讯快递"), U8(names[1]));
    for (F9TagItem& t : tags) t.m_nChosen = 0;
    ASSERT_TRUE(SaveChosenTags(tags, strPath));
    // Choosing nothing is a valid state: the save succeeds and empties the file, so the old choice
    // does not come back at the next load.
    EXPECT_EQ("", testsupport::ReadFileBytes(dir.file("Group/DefaultTagF9.txt")));
}

TEST(NewsCategoriesRules, CodesBeforeTheDashPlaceHeadlines)
{
    std::vector<NewsTitleRecord> news;
    auto add = [&](int16_t kind, const char* title, int id) {
        NewsTitleRecord r{};
        r.nCategory = kind;
        std::strcpy(r.szTitle, title);
        r.nNewsId = id;
        // The date grows with the id, so a higher id means a newer headline.
        r.nDate = 20240100 + id;
        news.push_back(r);
    };
    add(100, "ZX8-某公司公告", 1);
    add(100, "Z-另一公告  ", 2);
    add(100, "没有横线", 3);
    add(100, "ZX8-较新公告", 4);
    add(1, "ZX8-别的种类", 5);
    std::vector<NewsListRow> rows;
    // Two of the five drop out: the title without a dash has no code to place it, and the last one
    // has a fitting code but category 1 instead of 100.
    ASSERT_TRUE(ListNewsCategory(news, "公司公告", rows));
    ASSERT_EQ(3u, rows.size());
    // Code Z first, then ZX8 newest first.
    EXPECT_EQ(2, rows[0].nNewsId);
    // The code and the dash are removed from the shown title, and so are the blanks at its end.
    EXPECT_EQ(U8("另一公告"), U8(rows[0].strTitle));
    EXPECT_EQ(4, rows[1].nNewsId);
    EXPECT_EQ(U8("某公司公告"), U8(rows[2].strTitle));
    // A part of a category line matches it; an unknown name lists nothing.
    EXPECT_TRUE(ListNewsCategory(news, "公司", rows));
    EXPECT_FALSE(ListNewsCategory(news, "不存在", rows));
    // Both lists are held at 16 entries, so a category added to only one of them fails here.
    EXPECT_EQ(16u, NewsCategoryLines().size());
    EXPECT_EQ(16u, NewsTreeCategories().size());
}

// Every prefix and many random bodies: the decoders and parsers read only
// what they were given and never fail by a crash.
TEST(NewsWireCodec, ShortAndRandomBodiesAreHandled)
{
    std::vector<BYTE> body;
    auto s16 = [&](int v) { body.push_back(BYTE(v >> 8)), body.push_back(BYTE(v)); };
    // The well-formed body has a header of 19 bytes and three rows of 24, 91 bytes together, and
    // is then cut at every length from 0 up.
    s16(100);
    body.insert(body.end(), 10, ' ');
    body.push_back(0);
    s16(3);
    s16(0);
    s16(3);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 8; ++k) body.push_back(BYTE(k));
        s16(4);
        body.insert(body.end(), {'t', 'i', 't', 'l'});
        body.insert(body.end(), 10, ' ');
    }
    for (size_t n = 0; n <= body.size(); ++n) {
        // Each prefix gets a buffer of its own size. A read past the end of a prefix of the full
        // body would land on valid bytes and go unnoticed by a memory checker.
        std::vector<BYTE> copy(body.begin(), body.begin() + static_cast<long>(n));
        HeadlineReply h;
        NewsTextReply t;
        StockBasicsReply f;
        // The results are not checked, because some prefixes are valid replies and others are not;
        // what counts is that the calls return.
        DecodeHeadlineReply(copy.data(), static_cast<int>(n), h);
        DecodeNewsTextReply(copy.data(), static_cast<int>(n), t);
        DecodeStockBasicsReply(copy.data(), static_cast<int>(n), f);
        EXPECT_LE(h.rows.size(), 3u);
    }
    // The start value is fixed, so the bodies are the same in every run and a failure can be
    // repeated.
    unsigned seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::vector<BYTE> random(static_cast<size_t>(seed % 600));
        // The unsigned product wraps around by definition. The byte is taken from bit 16 up,
        // because the low bits of such a generator repeat after a short period.
        for (BYTE& b : random) b = static_cast<BYTE>((seed = seed * 1103515245 + 12345) >> 16);
        HeadlineReply h;
        NewsTextReply t;
        StockBasicsReply f;
        DecodeHeadlineReply(random.data(), static_cast<int>(random.size()), h);
        DecodeNewsTextReply(random.data(), static_cast<int>(random.size()), t);
        DecodeStockBasicsReply(random.data(), static_cast<int>(random.size()), f);
        // A length below 256 means that a closing zero was found inside the field, whatever length
        // the body claimed for the title.
        for (const auto& row : h.rows) EXPECT_LT(strnlen(row.second.szTitle, 256), 256u);
        for (const CString& line : t.lines) EXPECT_LE(line.GetLength(), 80);
        std::string text(random.begin(), random.end());
        std::vector<NewsTitleRecord> records;
        // The random text can hold angle brackets and zero bytes, so the XML may be well formed or
        // not and both answers are accepted.
        ParseTableNewsIndex("<r><Table><f001>" + text + "</f001></Table></r>", 1, records);
        // Here the hex decoder meets characters that are no hex digits, and separators at odd
        // places.
        DecodeNewsText(CString(text));
    }
}
