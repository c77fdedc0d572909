// The message classes and their serializers: every class written and read
// back, children in any order, repeated, nil, empty and unknown, the strict
// mode's rules, and the objects the context creates and deletes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SoapTestSupport.h"
#include "webservice/NewsMessages.h"
#include "webservice/OperationWrappers.h"
#include "webservice/SoapEnvelope.h"
#include "webservice/TypeRegistry.h"

using soaptest::CTextInput;
using soaptest::NamespaceDeclarations;
using soaptest::WriteText;

namespace {

// The element of a class with its children, as a reply would hold it.
std::string Element(const std::string& name, const std::string& children)
{
    // The name comes without its prefix, which is added here; the children go in as they are, so
    // they must already be escaped XML. The root carries the namespace declarations so that ns1,
    // xsi and SOAP-ENV in the children can be resolved.
    return "<ns1:" + name + NamespaceDeclarations() + ">" + children + "</ns1:" + name + ">";
}

// The child names carry their prefix. One list of these pairs drives writing, reading and
// comparing, so a member left out of it is not checked by the round trip.
template <class T>
using Fields = std::vector<std::pair<char* T::*, std::string>>;  // member, child element

// Reads the element's text into a fresh object; false when it is refused.
template <class T>
bool ReadInto(const std::string& xml, const char* pszElement, T& target, CTextInput& in)
{
    // BeginDocument has to succeed before any element can be read. A refusal leaves its code in
    // the context's error, which the callers print.
    if (!in.BeginDocument()) return false;
    target.soap_default(in.get());
    return target.soap_in(in.get(), pszElement, nullptr) != nullptr;
}

// Every string field of a class set to a text of its own, compared after a
// round trip (GBK bytes included: the runtime writes each byte as a
// character of its own and reads it back); then the reading rules: children in
// reverse order with an unknown child between them and each one repeated
// (the first is kept), empty children (the empty string) and nil children
// (null).
template <class T>
void ExpectRoundTripAndReadingRules(int nType, const char* pszElement, const Fields<T>& fields)
{
    T source;
    std::vector<std::string> values;
    // The index makes each text different, so two fields swapped on the way would show. The markup
    // characters and both quotes make the round trip depend on escaping.
    for (size_t i = 0; i < fields.size(); ++i) values.push_back("值" + std::to_string(i) + "<&>\"'");
    // The object only borrows these buffers. A second loop takes the pointers because a growing
    // vector may move its strings, which would leave earlier pointers dangling.
    for (size_t i = 0; i < fields.size(); ++i) source.*fields[i].first = values[i].data();
    EXPECT_EQ(nType, source.soap_type()) << pszElement;

    // soap_serialize goes before soap_out: in gSOAP the first pass marks what the object points to
    // and the second writes it.
    const std::string xml = WriteText([&](struct soap* soap) {
        source.soap_serialize(soap);
        source.soap_out(soap, pszElement, 0, "");
    });
    // The empty type string passed to soap_out means that no xsi:type attribute is written. The
    // next check also proves that nothing, such as an XML declaration, comes before the element.
    EXPECT_EQ(std::string::npos, xml.find("xsi:type")) << xml;
    EXPECT_EQ(0u, xml.find(std::string("<") + pszElement)) << xml;
    {
        CTextInput in(xml);
        T target;
        // A fatal assertion returns from this function only, so the calling test still goes on to
        // its next class.
        ASSERT_TRUE(ReadInto(xml, pszElement, target, in)) << xml << " error " << in->error;
        for (size_t i = 0; i < fields.size(); ++i) {
            // The null check must be fatal, because comparing a std::string with a null char
            // pointer is undefined.
            ASSERT_NE(nullptr, target.*fields[i].first) << pszElement << " field " << i;
            EXPECT_EQ(values[i], target.*fields[i].first) << pszElement << " field " << i;
        }
    }

    // One reading case: expected[i] belongs to fields[i], and a null pointer there means the field
    // must come out null. The pointers are borrowed from texts or from literals, so texts must
    // outlive the variants.
    struct Variant
    {
        std::string children;
        std::vector<const char*> expected;
    };
    Variant shuffled, empty, nil;
    std::vector<std::string> texts;
    for (size_t i = 0; i < fields.size(); ++i) texts.push_back("t" + std::to_string(i) + "&amp;");
    shuffled.children = "<ns1:Unknown><x>1</x></ns1:Unknown>";
    // Counts down without the unsigned index wrapping: with three fields it visits 2, 1, 0, and
    // with none it does nothing. Each field is followed by an unknown element, so the reader has
    // to skip and resume between fields.
    for (size_t i = fields.size(); i-- > 0;) {
        shuffled.children += "<" + fields[i].second + ">" + texts[i] + "</" + fields[i].second + "><other/>";
        empty.children += "<" + fields[i].second + "></" + fields[i].second + ">";
        nil.children += "<" + fields[i].second + " xsi:nil=\"true\"/>";
    }
    // The repeats follow all the first occurrences, so a reader that let the last one win would
    // yield "dup". The escaped form of each text is already copied into the children, so texts[i]
    // can now become the decoded form, "t0&" for "t0&amp;". The vector no longer grows, which
    // keeps the c_str pointers valid.
    for (size_t i = 0; i < fields.size(); ++i) {
        shuffled.children += "<" + fields[i].second + ">dup</" + fields[i].second + ">";
        texts[i] = "t" + std::to_string(i) + "&";
        shuffled.expected.push_back(texts[i].c_str());
        empty.expected.push_back("");
        nil.expected.push_back(nullptr);
    }
    for (const Variant* pVariant : {&shuffled, &empty, &nil}) {
        // Built by hand rather than with Element, since pszElement already has its ns1 prefix.
        const std::string element = std::string("<") + pszElement + NamespaceDeclarations() + ">" + pVariant->children +
                                    "</" + pszElement + ">";
        CTextInput in(element);
        T target;
        ASSERT_TRUE(ReadInto(element, pszElement, target, in)) << element << " error " << in->error;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Null and the empty string are different results here, so null is checked apart from
            // the text comparison.
            if (pVariant->expected[i]) {
                ASSERT_NE(nullptr, target.*fields[i].first) << element;
                EXPECT_STREQ(pVariant->expected[i], target.*fields[i].first) << element;
            } else {
                EXPECT_EQ(nullptr, target.*fields[i].first) << element;
            }
        }
    }
}

}  // namespace

// The type ids follow the operation's number k: a request is 4 + 2k and its response 5 + 2k, so
// login (k = 1) has 6 and 7. Requests that do not have exactly one listed field are called without
// the macro: login with three, k = 8 with two (4 + 16 = 20), and k = 11 with none (26 and 27).
TEST(MessageSerializer, EveryClassRoundTripsAndReadsChildrenByTheRules)
{
    ExpectRoundTripAndReadingRules<ORKLoginAuthenticationRequest>(6, "ns1:ORKLoginAuthentication",
                                                                 {{&ORKLoginAuthenticationRequest::UserID, "ns1:UserID"},
                                                                  {&ORKLoginAuthenticationRequest::Password, "ns1:Password"},
                                                                  {&ORKLoginAuthenticationRequest::BindCode, "ns1:BindCode"}});
// One operation name gives the class, the member and the element names by pasting and quoting, so
// the three must keep agreeing.
#define RESPONSE_CLASS(k, op)                                                          \
    ExpectRoundTripAndReadingRules<op##Response>(5 + 2 * k, "ns1:" #op "Response", \
                                                 {{&op##Response::op##Result, "ns1:" #op "Result"}});
    RESPONSE_CLASS(1, ORKLoginAuthentication)
    RESPONSE_CLASS(2, ORKLogOutAuthentication)
    RESPONSE_CLASS(3, GetNewsContentByNewsID)
    RESPONSE_CLASS(4, GetDaPanNewsContentByNewsID)
    RESPONSE_CLASS(5, GetYanJiuNewsContentByNewsID)
    RESPONSE_CLASS(6, GetminiF10ContentByNewsID)
    RESPONSE_CLASS(7, Get181F9ContentByNewsID)
    RESPONSE_CLASS(8, GetF9NewsContentByNewsID)
    RESPONSE_CLASS(9, GetStockHistoryNewsContentByID)
    RESPONSE_CLASS(10, GetMarqueeNewsContentByNewsID)
    RESPONSE_CLASS(12, ConvertHexToString)
    RESPONSE_CLASS(13, GetGGXXContent)
#undef RESPONSE_CLASS
#define REQUEST_CLASS(k, op, field) \
    ExpectRoundTripAndReadingRules<op##Request>(4 + 2 * k, "ns1:" #op, {{&op##Request::field, "ns1:" #field}});
    REQUEST_CLASS(2, ORKLogOutAuthentication, UserID)
    REQUEST_CLASS(3, GetNewsContentByNewsID, NewsID)
    REQUEST_CLASS(4, GetDaPanNewsContentByNewsID, NewsID)
    REQUEST_CLASS(5, GetYanJiuNewsContentByNewsID, NewsID)
    REQUEST_CLASS(6, GetminiF10ContentByNewsID, NewsID)
    REQUEST_CLASS(7, Get181F9ContentByNewsID, NewsID)
    REQUEST_CLASS(9, GetStockHistoryNewsContentByID, NewsID)
    REQUEST_CLASS(10, GetMarqueeNewsContentByNewsID, NewsID)
    REQUEST_CLASS(12, ConvertHexToString, Str)
    REQUEST_CLASS(13, GetGGXXContent, vid)
#undef REQUEST_CLASS
    ExpectRoundTripAndReadingRules<GetF9NewsContentByNewsIDRequest>(
        20, "ns1:GetF9NewsContentByNewsID",
        {{&GetF9NewsContentByNewsIDRequest::NewsID, "ns1:NewsID"}, {&GetF9NewsContentByNewsIDRequest::ClassID, "ns1:ClassID"}});
    // With no fields the loops do nothing. What remains is the type id, the element name, and
    // reading with an unknown child or with no children at all.
    ExpectRoundTripAndReadingRules<RefreshXmlFileRequest>(26, "ns1:RefreshXmlFile", {});
    ExpectRoundTripAndReadingRules<RefreshXmlFileResponse>(27, "ns1:RefreshXmlFileResponse", {});
}

// Type is a plain int, so it cannot show absence by a null as the string fields do: a missing
// child reads as 0 by default and is an error in strict mode.
TEST(MessageSerializer, IntFieldRoundTripsAndIsRequiredOnlyInStrictMode)
{
    GetminiF10ContentByNewsIDRequest source;
    char id[] = "77";
    source.NewsID = id;
    source.Type = -12345;
    const std::string xml = WriteText([&](struct soap* soap) { source.soap_out(soap, "ns1:GetminiF10ContentByNewsID", 0, ""); });
    // The adjoining elements in one search string also fix the order of writing, NewsID before
    // Type.
    EXPECT_NE(std::string::npos, xml.find("<ns1:NewsID>77</ns1:NewsID><ns1:Type>-12345</ns1:Type>")) << xml;
    {
        CTextInput in(xml);
        ASSERT_TRUE(in.BeginDocument());
        GetminiF10ContentByNewsIDRequest target;
        ASSERT_NE(nullptr, soap_in_GetminiF10ContentByNewsIDRequest(in.get(), "ns1:GetminiF10ContentByNewsID", &target, ""));
        EXPECT_EQ(-12345, target.Type);
        EXPECT_STREQ("77", target.NewsID);
    }
    const std::string withoutType = Element("GetminiF10ContentByNewsID", "<ns1:NewsID>5</ns1:NewsID>");
    {
        CTextInput in(withoutType);
        ASSERT_TRUE(in.BeginDocument());
        GetminiF10ContentByNewsIDRequest target;
        // A value other than 0 beforehand proves that the 0 expected below comes from the reset
        // and not from the constructor.
        target.Type = 9;
        target.soap_default(in.get());
        ASSERT_NE(nullptr, target.soap_in(in.get(), "ns1:GetminiF10ContentByNewsID", nullptr));
        EXPECT_EQ(0, target.Type);
    }
    {
        // The same text as above with only the mode changed. NewsID is present, so SOAP_OCCURS can
        // only stand for the missing Type.
        CTextInput in(withoutType, SOAP_XML_STRICT);
        ASSERT_TRUE(in.BeginDocument());
        GetminiF10ContentByNewsIDRequest target;
        EXPECT_EQ(nullptr, target.soap_in(in.get(), "ns1:GetminiF10ContentByNewsID", nullptr));
        EXPECT_EQ(SOAP_OCCURS, in->error);
    }
}

// BindCode comes first and UserID only after an unknown element with content of its own, so a
// reader that took the children in one fixed order would miss fields.
TEST(MessageSerializer, ChildrenInAnyOrderUnknownOnesSkipped)
{
    CTextInput in(Element("ORKLoginAuthentication", "<ns1:BindCode>b</ns1:BindCode><ns1:Other><x>1</x></ns1:Other>"
                                                     "<ns1:UserID>u</ns1:UserID><ns1:Password>p</ns1:Password>"));
    ASSERT_TRUE(in.BeginDocument());
    ORKLoginAuthenticationRequest r;
    ASSERT_NE(nullptr, soap_in_ORKLoginAuthenticationRequest(in.get(), "ns1:ORKLoginAuthentication", &r, ""));
    EXPECT_STREQ("u", r.UserID);
    EXPECT_STREQ("p", r.Password);
    EXPECT_STREQ("b", r.BindCode);
}

TEST(MessageSerializer, ResultChildCases)
{
    // One response body with the mode it is read in and its outcome. When bRead is false only the
    // error code is compared, and pszResult plays no part.
    struct Case
    {
        const char* pszChildren;
        soap_mode mode;
        bool bRead;
        const char* pszResult;  // NULL: the field stays null
        int nError;
    };
    // Mode 0 is the lenient one. It skips unknown children, yet one in the envelope namespace is
    // refused even there.
    const Case cases[] = {
        // a repeated child: the first is kept, the second skipped (refused in strict mode)
        {"<ns1:GetNewsContentByNewsIDResult>one</ns1:GetNewsContentByNewsIDResult>"
         "<ns1:GetNewsContentByNewsIDResult>two</ns1:GetNewsContentByNewsIDResult>",
         0, true, "one", SOAP_OK},
        {"<ns1:GetNewsContentByNewsIDResult>one</ns1:GetNewsContentByNewsIDResult>"
         "<ns1:GetNewsContentByNewsIDResult>two</ns1:GetNewsContentByNewsIDResult>",
         SOAP_XML_STRICT, false, nullptr, SOAP_TAG_MISMATCH},
        // an empty child is the empty string, a nil one null, none leaves null
        {"<ns1:GetNewsContentByNewsIDResult></ns1:GetNewsContentByNewsIDResult>", 0, true, "", SOAP_OK},
        {"<ns1:GetNewsContentByNewsIDResult/>", 0, true, "", SOAP_OK},
        {"<ns1:GetNewsContentByNewsIDResult xsi:nil=\"true\"/>", 0, true, nullptr, SOAP_OK},
        {"", 0, true, nullptr, SOAP_OK},
        // a child of no field between others, and one in the envelope namespace
        {"<ns1:Unknown a=\"1\">x<y/></ns1:Unknown><ns1:GetNewsContentByNewsIDResult>t</ns1:GetNewsContentByNewsIDResult>",
         0, true, "t", SOAP_OK},
        {"<SOAP-ENV:Unknown/><ns1:GetNewsContentByNewsIDResult>t</ns1:GetNewsContentByNewsIDResult>", 0, false, nullptr,
         SOAP_TAG_MISMATCH},
        // the same child name in another namespace is no field's
        {"<GetNewsContentByNewsIDResult>other</GetNewsContentByNewsIDResult>", 0, true, nullptr, SOAP_OK},
    };
    for (const Case& c : cases) {
        CTextInput in(Element("GetNewsContentByNewsIDResponse", c.pszChildren), c.mode);
        ASSERT_TRUE(in.BeginDocument());
        GetNewsContentByNewsIDResponse r;
        r.soap_default(in.get());
        const bool bRead = r.soap_in(in.get(), "ns1:GetNewsContentByNewsIDResponse", nullptr) != nullptr;
        EXPECT_EQ(c.bRead, bRead) << c.pszChildren;
        EXPECT_EQ(c.nError, in->error) << c.pszChildren;
        // A refused object may be partly filled, so its field is not looked at.
        if (!bRead) continue;
        if (c.pszResult) {
            EXPECT_STREQ(c.pszResult, r.GetNewsContentByNewsIDResult) << c.pszChildren;
        } else {
            EXPECT_EQ(nullptr, r.GetNewsContentByNewsIDResult) << c.pszChildren;
        }
    }
}

TEST(MessageSerializer, SelfClosedElementAndFieldlessClass)
{
    {
        // Element would write a separate end tag, so the self-closed form is spelled out here.
        CTextInput in("<ns1:GetNewsContentByNewsIDResponse" + NamespaceDeclarations() + "/>");
        ASSERT_TRUE(in.BeginDocument());
        GetNewsContentByNewsIDResponse r;
        // The element has no child that could overwrite this text, so the field becomes null only
        // if the reset clears it.
        char stale[] = "stale";
        r.GetNewsContentByNewsIDResult = stale;
        r.soap_default(in.get());
        ASSERT_NE(nullptr, r.soap_in(in.get(), "ns1:GetNewsContentByNewsIDResponse", nullptr));
        EXPECT_EQ(nullptr, r.GetNewsContentByNewsIDResult);
    }
    {
        // A class without fields has to skip every child, nested ones included, and still end
        // without an error.
        CTextInput in(Element("RefreshXmlFileResponse", "<ns1:Anything>1</ns1:Anything><b><c/></b>"));
        ASSERT_TRUE(in.BeginDocument());
        RefreshXmlFileResponse r;
        EXPECT_NE(nullptr, soap_in_RefreshXmlFileResponse(in.get(), "ns1:RefreshXmlFileResponse", &r, ""));
        EXPECT_EQ(SOAP_OK, in->error);
    }
    {
        // another element where the message is expected
        CTextInput in(Element("GetDaPanNewsContentByNewsIDResponse", ""));
        ASSERT_TRUE(in.BeginDocument());
        GetNewsContentByNewsIDResponse r;
        EXPECT_EQ(nullptr, r.soap_in(in.get(), "ns1:GetNewsContentByNewsIDResponse", nullptr));
        EXPECT_EQ(SOAP_TAG_MISMATCH, in->error);
    }
}

// A null field is left out altogether instead of being written as nil. Comparing the whole text
// also shows that the root has no attributes besides the namespace declarations.
TEST(MessageSerializer, RequestWritesItsChildrenOnly)
{
    GetNewsContentByNewsIDRequest r;
    EXPECT_EQ("<ns1:GetNewsContentByNewsID" + NamespaceDeclarations() + "></ns1:GetNewsContentByNewsID>",
              WriteText([&](struct soap* soap) { r.soap_out(soap, "ns1:GetNewsContentByNewsID", 0, ""); }));
    char id[] = "123";
    r.NewsID = id;
    EXPECT_EQ("<ns1:GetNewsContentByNewsID" + NamespaceDeclarations() +
                  "><ns1:NewsID>123</ns1:NewsID></ns1:GetNewsContentByNewsID>",
              WriteText([&](struct soap* soap) { r.soap_out(soap, "ns1:GetNewsContentByNewsID", 0, ""); }));
}

TEST(MessageSerializer, ContextOwnedObjectsAndArrays)
{
    // No document is read in this test; the input only supplies a context to own the objects.
    CTextInput in("");
    struct soap* soap = in.get();
    GetNewsContentByNewsIDRequest* pOne = soap_new_GetNewsContentByNewsIDRequest(soap);
    ASSERT_NE(nullptr, pOne);
    EXPECT_EQ(soap, pOne->soap);
    EXPECT_EQ(nullptr, pOne->NewsID);
    GetNewsContentByNewsIDRequest* pThree = soap_new_GetNewsContentByNewsIDRequest(soap, 3);
    ASSERT_NE(nullptr, pThree);
    // Each array element needs its own pointer to the context, not just the first.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(soap, pThree[i].soap);
    size_t nSize = 0;
    // A count of 0 still gives a non-null array, and the size reported for it is 0.
    GetGGXXContentResponse* pNone = soap_instantiate_GetGGXXContentResponse(soap, 0, nullptr, nullptr, &nSize);
    EXPECT_NE(nullptr, pNone);
    EXPECT_EQ(0u, nSize);
    // The context records each with its type id and count, and deletes the
    // single object and the arrays each their own way.
    int nEntries = 0;
    // Entries are matched by address, so the test does not depend on the list's order. A negative
    // size marks a single object and is folded to -1; the arrays have 3 and 0.
    for (struct soap_clist* p = soap->clist; p; p = p->next) {
        ++nEntries;
        const int nExpected = p->ptr == pOne ? -1 : p->ptr == pThree ? 3 : 0;
        EXPECT_EQ(nExpected, p->size < 0 ? -1 : p->size);
        EXPECT_EQ(p->ptr == pNone ? SOAP_TYPE_GetGGXXContentResponse : SOAP_TYPE_GetNewsContentByNewsIDRequest, p->type);
    }
    EXPECT_EQ(3, nEntries);
    // Deleting one object also takes its entry off the list: 3 - 1 = 2 remain, and the three
    // allocations below bring the count to 5. pOne must not be used from here on.
    soap_delete_GetNewsContentByNewsIDRequest(soap, pOne);
    // Arrays of wrappers and envelope records go with the array delete too.
    EXPECT_NE(nullptr, soap_new_GetGGXXContentWrapper(soap, 2));
    EXPECT_NE(nullptr, soap_new_SOAP_ENV__Code(soap, 3));
    EXPECT_NE(nullptr, soap_new_SOAP_ENV__Fault(soap));
    int nLeft = 0;
    for (struct soap_clist* p = soap->clist; p; p = p->next) ++nLeft;
    EXPECT_EQ(5, nLeft);
    // Deletes all that is still listed, so pThree and pNone dangle afterwards.
    soap_destroy(soap);
    EXPECT_EQ(nullptr, soap->clist);
}

// The copy is shallow. Comparing char pointers with EXPECT_EQ compares addresses, so b must share
// a's strings rather than hold equal ones, and it is valid only as long as they are.
TEST(MessageSerializer, CopyCompletesAForwardReference)
{
    GetF9NewsContentByNewsIDRequest a, b;
    char id[] = "1", cls[] = "101";
    a.NewsID = id;
    a.ClassID = cls;
    soap_copy_GetF9NewsContentByNewsIDRequest(nullptr, SOAP_TYPE_GetF9NewsContentByNewsIDRequest,
                                              SOAP_TYPE_GetF9NewsContentByNewsIDRequest, &b, 0, &a, nullptr);
    EXPECT_EQ(id, b.NewsID);
    EXPECT_EQ(cls, b.ClassID);
}
