/*
 * Tests a small XML reader that holds one document and a position in it. SetDocument or LoadFile
 * parses the text and leaves a message for GetResult; the walk then starts inside the root, where
 * FindElement moves on to the next matching sibling, EnterElement goes down to its children and
 * LeaveElement comes back up. GetElementText and GetAttribute refer to the element found last.
 * Parsing goes on after an error, so a refused document can still be walked as far as it was
 * recognised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/XmlDoc.h"
#include "platform/SystemPath.h"

namespace {

struct ParseRow
{
    const char* doc;
    BOOL bWellFormed;
    const char* result;
};

TEST(XmlDoc, ParseResults)
{
    // Offsets count bytes from 0. A mismatched end tag is given by the position of its slash: in
    // "<a><b></a>" the tag opens at 6 and the message says 7, while the other messages point at
    // the opening bracket.
    const ParseRow rows[] = {
        {"", FALSE, "Empty document"},
        {"<a/><b/>", FALSE, "Root element has sibling"},
        {"just text", FALSE, "No root element"},
        {"  \r\n ", FALSE, "No root element"},
        {"<a><b></a>", FALSE, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
        {"<a></b></a>", FALSE, "No start tag for end tag 'b' at offset 3"},
        {"<a>", FALSE, "Element 'a' at offset 0 not ended"},
        {"<a><b>", FALSE, "Element 'b' at offset 3 not ended"},
        {"<a><!- x --></a>", FALSE, "Incorrect comment tag at offset 3"},
        {"<a><![X[y]]></a>", FALSE, "Incorrect tag at offset 3"},
        {"<a><!x></a>", FALSE, "Incorrect ! tag at offset 3"},
        {"<a><1></a>", FALSE, "Incorrect tag name character at offset 3"},
        {"<a><!x", FALSE, "tag at offset 3 unterminated"},
        {"<a><!-- x", FALSE, "Comment at offset 3 unterminated"},
        {"<a><![CDATA[x", FALSE, "CDATA Section at offset 3 unterminated"},
        {"<a><?pi", FALSE, "Processing instruction at offset 3 unterminated"},
        {"<a x='1>", FALSE, "Element tag at offset 0 unterminated"},
        {"<a></a", FALSE, "Element end tag at offset 3 unterminated"},
        {"<!DOCTYPE a [<!ENTITY x 'y'>", FALSE, "Doctype at offset 0 unterminated"},
        {"<", FALSE, "tag at offset 0 unterminated"},
        {"<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<!DOCTYPE a [<!ENTITY x 'y'>]>\r\n<!-- c --><a/>\r\n", TRUE,
         ""},
        {"<a><b x='>'/><c/></a>", TRUE, ""},
        // Only the first error is kept.
        {"<a></x><1></y></a>", FALSE, "No start tag for end tag 'x' at offset 3"},
    };
    for (const ParseRow& row : rows) {
        CXmlDoc doc;
        EXPECT_EQ(row.bWellFormed, doc.SetDocument(row.doc)) << row.doc;
        EXPECT_EQ(CString(row.result), doc.GetResult()) << row.doc;
    }
}

TEST(XmlDoc, FreshDocumentIsEmpty)
{
    CXmlDoc doc;
    EXPECT_EQ(CString("Empty document"), doc.GetResult());
    EXPECT_FALSE(doc.FindElement());
    EXPECT_FALSE(doc.EnterElement());
    EXPECT_FALSE(doc.LeaveElement());
    EXPECT_EQ(CString(), doc.GetElementText());
    EXPECT_EQ(CString(), doc.GetAttribute("x"));
    EXPECT_FALSE(doc.SetDocument(nullptr));
}

TEST(XmlDoc, SiblingsAttributesAndText)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument("<r><x n='1'/><x n=\"2\">t</x></r>"));
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(CString("1"), doc.GetAttribute("n"));
    EXPECT_EQ(CString(), doc.GetElementText());
    // The search goes on after the current element, so the same name now finds the second x.
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(CString("t"), doc.GetElementText());
    EXPECT_EQ(CString("2"), doc.GetAttribute("n"));
    EXPECT_FALSE(doc.FindElement("x"));
    // A failed search leaves the positions where they were.
    EXPECT_EQ(CString("t"), doc.GetElementText());
}

TEST(XmlDoc, TagNamesMatchWholeAndCaseSensitive)
{
    const char* xml = "<r><xy k='1'/><X k='2'/><x k='3'/></r>";
    // The sought name ends at the first character that cannot belong to a name, so "x/y" and
    // "x[0]" look for x. A hyphen can belong to one, so "x-y" finds nothing. An empty name matches
    // any element.
    struct Row
    {
        const char* sought;
        const char* k;
    } rows[] = {{"x", "3"}, {"x/y", "3"}, {"x y", "3"}, {"x[0]", "3"}, {"xy", "1"}, {"X", "2"}, {"", "1"}};
    for (const Row& row : rows) {
        CXmlDoc doc;
        ASSERT_TRUE(doc.SetDocument(xml));
        ASSERT_TRUE(doc.FindElement(row.sought)) << row.sought;
        EXPECT_EQ(CString(row.k), doc.GetAttribute("k")) << row.sought;
    }
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(xml));
    EXPECT_FALSE(doc.FindElement("x-y"));
    EXPECT_FALSE(doc.FindElement("xyz"));
}

TEST(XmlDoc, WalkNestedLists)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument("<rss><list>\n"
                                "  <item id='1'><title>A</title><url>u1</url></item>\n"
                                "  <other/>\n"
                                "  <item id='2'><url>u2</url><title>B</title></item>\n"
                                "</list></rss>"));
    ASSERT_TRUE(doc.FindElement("list"));
    ASSERT_TRUE(doc.EnterElement());
    std::vector<std::string> seen;
    while (doc.FindElement("item")) {
        const CString id = doc.GetAttribute("id");
        ASSERT_TRUE(doc.EnterElement());
        // The search starts at the first child, so title is found in the second item too, where it
        // comes after url.
        ASSERT_TRUE(doc.FindElement("title"));
        seen.push_back(std::string(id) + ":" + std::string(doc.GetElementText()));
        // Going back up makes the item the current element again; without this the next search
        // would look among its children.
        ASSERT_TRUE(doc.LeaveElement());
    }
    EXPECT_EQ((std::vector<std::string>{"1:A", "2:B"}), seen);
    ASSERT_TRUE(doc.LeaveElement());
    // The walk began inside the root, so there is no level left to leave.
    EXPECT_FALSE(doc.LeaveElement());
}

TEST(XmlDoc, TextNodesEntitiesAndCdata)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument("<r><t>1 &lt; 2<!-- note --><?pi x?><![CDATA[&amp;<b>]]></t>"
                                "<u>a<b/>c</u><v>  </v><w></w></r>"));
    ASSERT_TRUE(doc.FindElement("t"));
    // Pieces of text are joined across the comment and the processing instruction. Entities are
    // decoded in plain text, but CDATA is taken literally, so the entity inside it stays as
    // written.
    EXPECT_EQ(CString("1 < 2&amp;<b>"), doc.GetElementText());
    ASSERT_TRUE(doc.FindElement("u"));
    // An element with a child element reports empty text, even with letters around the child.
    EXPECT_EQ(CString(), doc.GetElementText());
    ASSERT_TRUE(doc.FindElement("v"));
    EXPECT_EQ(CString("  "), doc.GetElementText());
    ASSERT_TRUE(doc.FindElement("w"));
    EXPECT_EQ(CString(), doc.GetElementText());
}

TEST(XmlDoc, Unescaping)
{
    // Numeric references to 0 or to 256 and above stay as written, as do those with a capital X or
    // a letter in a decimal number. Decoding is a single pass: an escaped ampersand followed by
    // "lt;" yields the text of a reference, which is not decoded again.
    const struct
    {
        const char* written;
        const char* read;
    } rows[] = {
        {"&lt;&amp;&gt;&apos;&quot;", "<&>'\""},
        {"&#65;&#x41;&#X41;", "AA&#X41;"},
        {"&#20013;", "&#20013;"},
        {"&#0;", "&#0;"},
        {"&#256;&#255;", "&#256;\xFF"},
        {"&#1234567;&#12345678;", "&#1234567;&#12345678;"},
        {"&#;&#x;&#6a;", "&#;&#x;&#6a;"},
        {"&nbsp;&copy;", "&nbsp;&copy;"},
        {"a & b &lt", "a & b &lt"},
        {"&amp;lt;", "&lt;"},
    };
    for (const auto& row : rows) {
        CXmlDoc doc;
        ASSERT_TRUE(doc.SetDocument(CString("<r><t a=\"") + row.written + "\">" + row.written + "</t></r>"))
            << row.written;
        ASSERT_TRUE(doc.FindElement("t"));
        EXPECT_EQ(CString(row.read), doc.GetElementText()) << row.written;
        EXPECT_EQ(CString(row.read), doc.GetAttribute("a")) << row.written;
    }
}

TEST(XmlDoc, AttributeForms)
{
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument("<r><i checked name = 'n' v=abc w=\"x'y\" q='a\"b' empty=\"\" last /></r>"));
    ASSERT_TRUE(doc.FindElement("i"));
    // An attribute without a value returns its own name. An empty value and a missing attribute
    // both give an empty string, so the caller cannot tell them apart. The tag name i and the
    // prefix nam match nothing.
    const struct
    {
        const char* name;
        const char* value;
    } rows[] = {
        {"checked", "checked"}, {"name", "n"}, {"v", "abc"},  {"w", "x'y"}, {"q", "a\"b"},
        {"empty", ""},          {"last", "last"}, {"i", ""}, {"missing", ""}, {"nam", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CString(row.value), doc.GetAttribute(row.name)) << row.name;

    // Unquoted values run up to whitespace or ">".
    ASSERT_TRUE(doc.SetDocument("<r><i a=1 b=2></i></r>"));
    ASSERT_TRUE(doc.FindElement("i"));
    EXPECT_EQ(CString("1"), doc.GetAttribute("a"));
    EXPECT_EQ(CString("2"), doc.GetAttribute("b"));
}

TEST(XmlDoc, GbkTextsAndTrailBytes)
{
    CXmlDoc doc;
    // Narrow literals are GBK at run time.
    ASSERT_TRUE(doc.SetDocument("<根><名 属性='值'>中文&lt;文本</名></根>"));
    ASSERT_TRUE(doc.FindElement("名"));
    EXPECT_EQ(CString("中文<文本"), doc.GetElementText());
    EXPECT_EQ(CString("值"), doc.GetAttribute("属性"));

    // 0x81 0x5C and 0x81 0x5D are double-byte characters whose trail bytes are
    // "\" and "]": neither ends a tag name or a CDATA section.
    ASSERT_TRUE(doc.SetDocument("<r><a\x81\x5C k='1'/><a k='2'/><c><![CDATA[\x81]]]></c></r>"));
    ASSERT_TRUE(doc.FindElement("a"));
    EXPECT_EQ(CString("2"), doc.GetAttribute("k"));
    ASSERT_TRUE(doc.FindElement("c"));
    // The first bracket belongs to the double-byte character, and the next two, with the closing
    // angle bracket, end the section.
    EXPECT_EQ(CString("\x81]"), doc.GetElementText());

    ASSERT_TRUE(doc.SetDocument("<r><a\x81\x5C k='1'/></r>"));
    ASSERT_TRUE(doc.FindElement("a\x81\x5C"));
    EXPECT_EQ(CString("1"), doc.GetAttribute("k"));
}

TEST(XmlDoc, RecoveryKeepsWhatWasRecognised)
{
    CXmlDoc doc;
    // b and c are not ended: their children move up beside them under r.
    EXPECT_FALSE(doc.SetDocument("<r><a><b><c>x<d/></r>"));
    EXPECT_EQ(CString("End tag 'r' at offset 18 does not match start tag 'c' at offset 9"), doc.GetResult());
    const char* order[] = {"a", "b", "c", "d"};
    for (const char* name : order) {
        // The loop stays on one level, where the four are siblings. The loose x that stood inside
        // c is reported by none of them.
        ASSERT_TRUE(doc.FindElement(name)) << name;
        EXPECT_EQ(CString(), doc.GetElementText()) << name;
        ASSERT_TRUE(doc.EnterElement());
        EXPECT_FALSE(doc.FindElement()) << name << " has no children left";
        ASSERT_TRUE(doc.LeaveElement());
    }
    EXPECT_FALSE(doc.FindElement());

    // A stray end tag is ignored; its element still spans to its own end tag.
    EXPECT_FALSE(doc.SetDocument("<r><a>x</b>y</a><z/></r>"));
    EXPECT_EQ(CString("No start tag for end tag 'b' at offset 7"), doc.GetResult());
    ASSERT_TRUE(doc.FindElement("a"));
    EXPECT_EQ(CString("xy"), doc.GetElementText());
    ASSERT_TRUE(doc.FindElement("z"));

    // A root that is not ended gives its children up to the document level,
    // where the walk (which starts inside the first element) cannot reach them.
    EXPECT_FALSE(doc.SetDocument("<r><a>1</a><b>"));
    EXPECT_EQ(CString("Element 'b' at offset 11 not ended"), doc.GetResult());
    EXPECT_FALSE(doc.FindElement("a"));
}

TEST(XmlDoc, LongEndTagsWithManyElementsOpen)
{
    // More elements open than a small table holds, and end tags whose names
    // cut into a great many prefixes, none of them open: each prefix is one
    // step, not another pass over the name.
    std::string xml;
    for (int i = 0; i < 30; ++i)
        xml += "<e" + std::to_string(i) + ">";
    std::string name;
    // Two million repeats make a name of 4000000 bytes; going over it again for each prefix would
    // take far too long.
    for (int i = 0; i < 2000000; ++i)
        name += "x=";
    xml += "</" + name + "><f/></" + name + "e29>";
    for (int i = 29; i >= 0; --i)
        xml += "</e" + std::to_string(i) + ">";
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDocument(xml.c_str()));
    // The message carries the long name, so only its first 30 characters are compared: 26 of fixed
    // text and 4 of the name.
    EXPECT_EQ(CString("No start tag for end tag 'x=x="), doc.GetResult().Left(30));
    // The walk starts inside the root.
    for (int i = 1; i < 30; ++i) {
        ASSERT_TRUE(doc.FindElement(CString("e" + std::to_string(i)))) << i;
        ASSERT_TRUE(doc.EnterElement());
    }
    // f was written while e29 was the innermost open element, so finding it here shows that the
    // unmatched tag before it closed nothing.
    EXPECT_TRUE(doc.FindElement("f"));
}

TEST(XmlDoc, ManyElementsAcrossStoreSegments)
{
    const int kCount = 70000;
    std::string xml = "<r>";
    for (int i = 0; i < kCount; ++i)
        xml += "<i n='" + std::to_string(i) + "'/>";
    xml += "</r>";
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocument(xml.c_str()));
    int n = 0;
    CString last;
    while (doc.FindElement("i")) {
        ++n;
        // n has already been raised, so the last element, numbered 69999, is reached when n is
        // 70000.
        if (n == kCount)
            last = doc.GetAttribute("n");
    }
    EXPECT_EQ(kCount, n);
    EXPECT_EQ(CString(std::to_string(kCount - 1)), last);
}

TEST(XmlDoc, LoadFile)
{
    testsupport::TempDir dir;
    // Relative names given to LoadFile are looked up in this folder, so it must be set before the
    // first load for the temporary files to be found.
    SetAppFolder(FromRealPath(dir.path()));
    const std::string good = "<r><t>中文</t></r>";
    testsupport::WriteFileBytes(dir.file("Group/xml/news.xml"), good);
    testsupport::WriteFileBytes(dir.file("bad.xml"), "<r><t></r>");

    CXmlDoc doc;
    // Backslashes in the name reach the file that was written under forward slashes.
    ASSERT_TRUE(doc.LoadFile("Group\\xml\\news.xml"));
    EXPECT_EQ(CString(std::to_string(good.size()) + " bytes"), doc.GetResult());

    // A missing file keeps the document held before.
    EXPECT_FALSE(doc.LoadFile("Group\\xml\\missing.xml"));
    EXPECT_FALSE(doc.GetResult().IsEmpty());
    EXPECT_LT(doc.GetResult().Find('\n'), 0);
    ASSERT_TRUE(doc.FindElement("t"));
    EXPECT_EQ(CString("中文"), doc.GetElementText());

    // Unlike a missing file, a badly formed one replaces the document: LoadFile returns false, the
    // size is put in front of the parse error, and t can still be found.
    EXPECT_FALSE(doc.LoadFile("bad.xml"));
    EXPECT_EQ(CString("10 bytes, End tag 'r' at offset 7 does not match start tag 't' at offset 3"),
              doc.GetResult());
    EXPECT_TRUE(doc.FindElement("t"));

    testsupport::WriteFileBytes(dir.file("empty.xml"), "");
    // An empty file is read, which gives the 0 bytes in the message, and then fails in parsing.
    EXPECT_FALSE(doc.LoadFile("empty.xml"));
    EXPECT_EQ(CString("0 bytes, Empty document"), doc.GetResult());
}

}  // namespace
