// The type registry: reading by element name, xsi:type and reference,
// skipping elements, writing, registering, creating and deleting by type id,
// and the basic types; the operation wrappers and the pointer types.
#include <gtest/gtest.h>

#include <string>

#include "SoapTestSupport.h"
#include "webservice/OperationWrappers.h"
#include "webservice/SoapEnvelope.h"
#include "webservice/TypeRegistry.h"

using soaptest::CTextInput;
using soaptest::NamespaceDeclarations;
using soaptest::WriteText;

namespace {

// A document whose root holds the given children; reading starts inside it.
class CChildrenInput : public CTextInput
{
public:
    // The root carries the namespace declarations, so the children can use prefixes such as ns1
    // and xsd without declaring them.
    explicit CChildrenInput(const std::string& children, soap_mode mode = 0)
        : CTextInput("<root" + NamespaceDeclarations() + ">" + children + "</root>", mode)
    {
        // Takes only the start tag of the root, so the next read meets the first child. Each test
        // checks Entered() first, since a failure here would make its later results meaningless.
        m_bEntered = BeginDocument() && !soap_element_begin_in(get(), "root", 0, nullptr);
    }
    bool Entered() const { return m_bEntered; }

private:
    bool m_bEntered = false;
};

}  // namespace

// Six children are read in document order by the same call, which picks the type itself and
// reports it in t. The first five cover choice by element name and by xsi:type; the last has
// neither and must fail.
TEST(TypeRegistry, GetElementByNameAndByType)
{
    CChildrenInput in("<ns1:GetNewsContentByNewsIDResponse><ns1:GetNewsContentByNewsIDResult>t</ns1:GetNewsContentByNewsIDResult>"
                      "</ns1:GetNewsContentByNewsIDResponse>"
                      "<anything xsi:type=\"xsd:int\">42</anything>"
                      "<xsd:string>text</xsd:string>"
                      "<ns1:ORKLoginAuthentication><ns1:UserID>u</ns1:UserID></ns1:ORKLoginAuthentication>"
                      "<x xsi:type=\"xsd:QName\">ns1:name</x>"
                      "<ns1:NotAMessage/>");
    ASSERT_TRUE(in.Entered());
    int t = 0;
    // The result is untyped, so t has to be checked before the cast: 11 here stands for the
    // response class, whose own soap_type() must give the same id.
    void* p = soap_getelement(in.get(), &t);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(11, t);
    EXPECT_STREQ("t", static_cast<GetNewsContentByNewsIDResponse*>(p)->GetNewsContentByNewsIDResult);
    EXPECT_EQ(11, static_cast<GetNewsContentByNewsIDResponse*>(p)->soap_type());

    p = soap_getelement(in.get(), &t);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(SOAP_TYPE_int, t);
    EXPECT_EQ(42, *static_cast<int*>(p));

    // For a string the result is the char* itself, not the address of one, whereas the int above
    // came back as an int*. A cast to char** would be wrong here.
    p = soap_getelement(in.get(), &t);
    EXPECT_EQ(SOAP_TYPE_string, t);
    EXPECT_STREQ("text", static_cast<char*>(p));

    p = soap_getelement(in.get(), &t);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(6, t);
    EXPECT_STREQ("u", static_cast<ORKLoginAuthenticationRequest*>(p)->UserID);

    // The element name x selects nothing; xsi:type alone makes this a QName. Its value keeps the
    // prefix as it was written.
    p = soap_getelement(in.get(), &t);
    EXPECT_EQ(SOAP_TYPE__QName, t);
    EXPECT_STREQ("ns1:name", static_cast<char*>(p));

    // A null result alone does not tell the cause, so the error in the context is checked as well.
    EXPECT_EQ(nullptr, soap_getelement(in.get(), &t));
    EXPECT_EQ(SOAP_TAG_MISMATCH, in->error);
}

TEST(TypeRegistry, GetElementByReferencedId)
{
    // The type recorded for an id decides how a reference to it is read
    // (SOAP 1.2 encoding's id and ref).
    CChildrenInput in("<a SOAP-ENC:id=\"n1\" xsi:type=\"xsd:int\">7</a><b SOAP-ENC:ref=\"n1\"/>");
    ASSERT_TRUE(in.Entered());
    // Ids and references count in a SOAP message only (here SOAP 1.2).
    in->version = 2;
    int t = 0;
    ASSERT_NE(nullptr, soap_getelement(in.get(), &t));
    EXPECT_EQ(SOAP_TYPE_int, t);
    // The element b has no xsi:type, so int can only come from the id n1 recorded while a was
    // read. Swapping the two elements would test something else.
    int* p = static_cast<int*>(soap_getelement(in.get(), &t));
    EXPECT_EQ(SOAP_TYPE_int, t);
    ASSERT_NE(nullptr, p);
    // References are completed when the message has been read.
    EXPECT_EQ(SOAP_OK, soap_resolve(in.get()));
    EXPECT_EQ(7, *p);
}

TEST(TypeRegistry, GetIndependentStopsAtAnUnknownElementAndEndsAtTheEndTag)
{
    {
        CChildrenInput in("<xsd:int>1</xsd:int><ns1:Unknown/>");
        ASSERT_TRUE(in.Entered());
        // The int is read first, then the unknown name ends the loop with an error instead of
        // being skipped.
        EXPECT_EQ(SOAP_TAG_MISMATCH, soap_getindependent(in.get()));
    }
    {
        CChildrenInput in("<xsd:int>1</xsd:int><xsd:string>s</xsd:string>");
        ASSERT_TRUE(in.Entered());
        EXPECT_EQ(SOAP_OK, soap_getindependent(in.get()));
        // soap_getindependent stops in front of the end tag without taking it, so the root can
        // still be closed here.
        EXPECT_EQ(SOAP_OK, soap_element_end_in(in.get(), "root"));
    }
}

TEST(TypeRegistry, IgnoreElementCases)
{
    struct Case
    {
        const char* pszChildren;
        soap_mode mode;
        int nResult;
    };
    // The first two rows are skipped, one with nested elements, text and attributes, one empty.
    // The SOAP-ENV rows are refused, also when the envelope element sits inside another, and
    // strict mode refuses an element that passes without it.
    const Case cases[] = {
        {"<a><b><c>1</c><d/></b>text<e x=\"1\"/></a><next/>", 0, SOAP_OK},
        {"<a/><next/>", 0, SOAP_OK},
        {"<SOAP-ENV:Body/>", 0, SOAP_TAG_MISMATCH},
        {"<a><SOAP-ENV:Fault/></a>", 0, SOAP_TAG_MISMATCH},
        {"<a/>", SOAP_XML_STRICT, SOAP_TAG_MISMATCH},
    };
    for (const Case& c : cases) {
        CChildrenInput in(c.pszChildren, c.mode);
        ASSERT_TRUE(in.Entered()) << c.pszChildren;
        EXPECT_EQ(c.nResult, soap_ignore_element(in.get())) << c.pszChildren;
        // A skipped element leaves the reader at the one after it.
        if (c.nResult == SOAP_OK) {
            EXPECT_EQ(SOAP_OK, soap_element_begin_in(in.get(), "next", 0, nullptr)) << c.pszChildren;
        }
    }
}

TEST(TypeRegistry, PutElementByTypeId)
{
    ORKLoginAuthenticationRequest login;
    char user[] = "guest";
    login.UserID = user;
    // Id 6 is written under its own element name, so the tag "ignored" must not show up in the
    // text. The same holds for the QName below, while the int uses the tag it is given and adds
    // xsi:type.
    EXPECT_EQ("<ns1:ORKLoginAuthentication" + NamespaceDeclarations() +
                  "><ns1:UserID>guest</ns1:UserID></ns1:ORKLoginAuthentication>",
              WriteText([&](struct soap* soap) { soap_putelement(soap, &login, "ignored", 0, 6); }));
    char qname[] = "ns1:x";
    EXPECT_EQ("<xsd:QName" + NamespaceDeclarations() + ">ns1:x</xsd:QName>",
              WriteText([&](struct soap* soap) { soap_putelement(soap, qname, "ignored", 0, SOAP_TYPE__QName); }));
    int n = 5;
    EXPECT_EQ("<v" + NamespaceDeclarations() + " xsi:type=\"xsd:int\">5</v>",
              WriteText([&](struct soap* soap) { soap_putelement(soap, &n, "v", 0, SOAP_TYPE_int); }));
    GetGGXXContentRequest req;
    GetGGXXContentRequest* pReq = &req;
    char vid[] = "9";
    req.vid = vid;
    // A pointer is written with its pointee's element name as xsi:type.
    EXPECT_EQ("<p" + NamespaceDeclarations() + " xsi:type=\"ns1:GetGGXXContent\"><ns1:vid>9</ns1:vid></p>",
              WriteText([&](struct soap* soap) {
                  soap_putelement(soap, &pReq, "p", 0, SOAP_TYPE_PointerToGetGGXXContentRequest);
              }));
    // Wrappers, envelope records and ids without a type write nothing.
    GetGGXXContentWrapper wrapper;
    // The same wrapper is passed for every id, whatever type the id stands for. Each call must
    // return SOAP_OK with empty output, so an id without a writer is not an error.
    for (int t : {static_cast<int>(SOAP_TYPE_GetGGXXContentWrapper), 4, 32, 112, 113, 114, 119, 200})
        EXPECT_EQ("", WriteText([&](struct soap* soap) { EXPECT_EQ(SOAP_OK, soap_putelement(soap, &wrapper, "w", 0, t)); }))
            << t;
}

TEST(TypeRegistry, InstantiateAndDeleteByTypeId)
{
    // Nothing is read here; the input serves only to supply a context that owns the created
    // objects.
    CTextInput in("");
    struct soap* soap = in.get();
    for (int t = 6; t <= 31; ++t) {
        void* p = soap_instantiate(soap, t, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, p) << t;
    }
    // Ids with a regular spacing: 33 + 4k gives 37, 41 up to 85 and 85 + 2k gives 87, 89 up to
    // 111, all of which can be created. 30 + 4k gives 34, 38 up to 82, which must yield null.
    for (int k = 1; k <= 13; ++k) {
        EXPECT_NE(nullptr, soap_instantiate(soap, 33 + 4 * k, nullptr, nullptr, nullptr)) << k;
        EXPECT_NE(nullptr, soap_instantiate(soap, 85 + 2 * k, nullptr, nullptr, nullptr)) << k;
        EXPECT_EQ(nullptr, soap_instantiate(soap, 30 + 4 * k, nullptr, nullptr, nullptr)) << k;
    }
    // Creating and writing are separate: 114 and 119 can be created here, though soap_putelement
    // writes nothing for them.
    for (int t : {114, 115, 117, 118, 119}) EXPECT_NE(nullptr, soap_instantiate(soap, t, nullptr, nullptr, nullptr)) << t;
    for (int t : {0, 1, 2, 3, 4, 5, 32, 36, 84, 86, 112, 113, 116, 120, 121, 122})
        EXPECT_EQ(nullptr, soap_instantiate(soap, t, nullptr, nullptr, nullptr)) << t;

    // Unknown ids are refused, a null object deletes nothing.
    struct soap_clist entry{};
    // The entry is filled by hand and points to a local variable, so the call has to refuse by the
    // id alone and must not try to free n.
    entry.type = 4;
    int n = 0;
    entry.ptr = &n;
    EXPECT_EQ(SOAP_ERR, soap_fdelete(soap, &entry));
    // Id 10 lies in the range 6 to 31 created above, so success here is due to a known id with a
    // null object.
    entry.type = 10;
    entry.ptr = nullptr;
    EXPECT_EQ(SOAP_OK, soap_fdelete(soap, &entry));
    // Deletes the created objects and empties the context's list, so the same call in the
    // destructor of CTextInput finds none of them left.
    soap_destroy(soap);
}

TEST(TypeRegistry, MarkElementRegistersStringsOfAnyType)
{
    CTextInput in("");
    struct soap* soap = in.get();
    soap_begin(soap);
    GetF9NewsContentByNewsIDRequest req;
    char id[] = "1";
    req.NewsID = id;
    req.ClassID = id;  // the same string twice: referenced more than once
    GetF9NewsContentByNewsIDWrapper wrapper;
    wrapper.request = &req;
    // Only the wrapper's address is passed. Finding the request and its string registered
    // afterwards shows that marking follows the pointers from the wrapper to the request and on to
    // its fields.
    soap_markelement(soap, &wrapper, SOAP_TYPE_GetF9NewsContentByNewsIDWrapper);
    // The runtime answers "seen before" (non-zero) for what was registered.
    EXPECT_NE(0, soap_reference(soap, id, SOAP_TYPE_string));
    EXPECT_NE(0, soap_reference(soap, &req, SOAP_TYPE_GetF9NewsContentByNewsIDRequest));
    char other[] = "2";
    // The counter-check: a string that was never marked gives zero, so the non-zero answers above
    // are not given for just any pointer.
    EXPECT_EQ(0, soap_reference(soap, other, SOAP_TYPE_string));
}

TEST(TypeRegistry, BasicStrings)
{
    CChildrenInput in("<s>short</s><s xsi:nil=\"true\"/><s></s><s/><s>a&amp;b&#x41;</s>");
    ASSERT_TRUE(in.Entered());
    // One entry per element, in order. Only xsi:nil gives a null string; both empty forms give "".
    // In the last one the entity becomes & and the character reference 0x41 becomes A.
    const char* expected[] = {"short", nullptr, "", "", "a&bA"};
    for (const char* pszExpected : expected) {
        // With no place given, the reader supplies one and returns its address. A null pp would
        // mean a failed read, a null *pp a nil string.
        char** pp = soap_in_string(in.get(), "s", nullptr, "xsd:string");
        ASSERT_NE(nullptr, pp);
        if (pszExpected) {
            EXPECT_STREQ(pszExpected, *pp);
        } else {
            EXPECT_EQ(nullptr, *pp);
        }
    }
    char* pszNull = nullptr;
    // A null string leaves out the whole element instead of writing an empty one.
    EXPECT_EQ("", WriteText([&](struct soap* soap) { soap_out_string(soap, "s", -1, &pszNull, ""); }));
}

TEST(OperationWrapper, WritesTheRequestElementOnlyAndBothBindingsAlike)
{
    GetNewsContentByNewsIDRequest req;
    char id[] = "123";
    req.NewsID = id;
    GetNewsContentByNewsIDWrapper first;
    first.request = &req;
    GetNewsContentByNewsIDWrapper2 second;
    second.request = &req;
    // Serializing registers the objects before the put call writes them. The output holds the
    // request element alone, with no element for the wrapper around it.
    const std::string a = WriteText([&](struct soap* soap) {
        soap_serialize_GetNewsContentByNewsIDWrapper(soap, &first);
        EXPECT_EQ(SOAP_OK, soap_put_GetNewsContentByNewsIDWrapper(soap, &first, "-ns1:GetNewsContentByNewsID", ""));
    });
    const std::string b = WriteText([&](struct soap* soap) {
        soap_serialize_GetNewsContentByNewsIDWrapper2(soap, &second);
        EXPECT_EQ(SOAP_OK, soap_put_GetNewsContentByNewsIDWrapper2(soap, &second, "-ns1:GetNewsContentByNewsID", ""));
    });
    EXPECT_EQ("<ns1:GetNewsContentByNewsID" + NamespaceDeclarations() +
                  "><ns1:NewsID>123</ns1:NewsID></ns1:GetNewsContentByNewsID>",
              a);
    EXPECT_EQ(a, b);

    // The request pointer is left unset, and such a wrapper must produce no text at all.
    GetNewsContentByNewsIDWrapper empty;
    EXPECT_EQ("", WriteText([&](struct soap* soap) {
                  soap_serialize_GetNewsContentByNewsIDWrapper(soap, &empty);
                  soap_put_GetNewsContentByNewsIDWrapper(soap, &empty, "-ns1:GetNewsContentByNewsID", "");
              }));
}

TEST(OperationWrapper, ReadsExactlyTheRequestAtThePosition)
{
    {
        CChildrenInput in("<ns1:GetGGXXContent><ns1:vid>v1</ns1:vid></ns1:GetGGXXContent><after/>");
        ASSERT_TRUE(in.Entered());
        GetGGXXContentWrapper* p = soap_in_GetGGXXContentWrapper(in.get(), "-ns1:GetGGXXContent", nullptr, "");
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(SOAP_OK, in->error);
        ASSERT_NE(nullptr, p->request);
        EXPECT_STREQ("v1", p->request->vid);
        // Reading the next sibling proves that the wrapper took its request element up to the end
        // tag and nothing beyond it.
        EXPECT_EQ(SOAP_OK, soap_element_begin_in(in.get(), "after", 0, nullptr));
    }
    {
        // This name begins with the expected one but is longer, so it must not match: names are
        // compared whole.
        CChildrenInput in("<ns1:GetGGXXContentResponse/>");
        ASSERT_TRUE(in.Entered());
        EXPECT_EQ(nullptr, soap_in_GetGGXXContentWrapper2(in.get(), "-ns1:GetGGXXContent", nullptr, ""));
        EXPECT_EQ(SOAP_TAG_MISMATCH, in->error);
    }
}

TEST(PointerType, ReadsIntoNewObjectsAndNil)
{
    CChildrenInput in("<ns1:GetNewsContentByNewsIDResponse><ns1:GetNewsContentByNewsIDResult>r</ns1:GetNewsContentByNewsIDResult>"
                      "</ns1:GetNewsContentByNewsIDResponse>"
                      "<ns1:GetNewsContentByNewsIDResponse xsi:nil=\"true\"/>");
    ASSERT_TRUE(in.Entered());
    // A null third argument makes the reader provide the pointer as well as the object it points
    // to.
    GetNewsContentByNewsIDResponse** pp = soap_in_PointerToGetNewsContentByNewsIDResponse(
        in.get(), "ns1:GetNewsContentByNewsIDResponse", nullptr, "");
    ASSERT_NE(nullptr, pp);
    ASSERT_NE(nullptr, *pp);
    EXPECT_STREQ("r", (*pp)->GetNewsContentByNewsIDResult);
    EXPECT_EQ(in.get(), (*pp)->soap);
    // Starts out pointing to the first object, so the null found after the read must come from
    // xsi:nil and not from the initial value.
    GetNewsContentByNewsIDResponse* pNil = *pp;
    ASSERT_NE(nullptr, soap_in_PointerToGetNewsContentByNewsIDResponse(in.get(), "ns1:GetNewsContentByNewsIDResponse",
                                                                        &pNil, ""));
    EXPECT_EQ(nullptr, pNil);
}
