// The envelope header and fault: replies read through the receiving half of
#include <cstring>
// a client call from the small envelopes in tests/fixtures/soap (no
// connection), the fault accessors in both SOAP versions, and every fixture
// read by every response class without harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SoapTestSupport.h"
#include "TestSupport.h"
#include "webservice/NewsServiceClient.h"
#include "webservice/SoapEnvelope.h"

using soaptest::CTextInput;

namespace {

// The root comes from TVORK_SOURCE_DIR; when it is not set, the tests have to run with the source
// root as their working directory. An empty name yields the fixture folder itself, which the last
// test uses to list it.
std::string FixturePath(const std::string& name)
{
    const char* pszSource = std::getenv("TVORK_SOURCE_DIR");
    return std::string(pszSource ? pszSource : ".") + "/tests/fixtures/soap/" + name;
}

std::string Fixture(const std::string& name)
{
    return testsupport::ReadFileBytes(FixturePath(name));
}

// The slot accessors return the address of a string member, so two things can be null. A null
// address becomes the text "(no slot)", while a slot holding null is passed on as null, which
// EXPECT_STREQ reports as a mismatch instead of dereferencing it.
const char* Text(const char** pp)
{
    return pp ? *pp : "(no slot)";
}

}  // namespace

TEST(SoapEnvelope, ResponsesWithAndWithoutHeader)
{
    struct Case
    {
        const char* pszFixture;
        int nResult;
        const char* pszResultText;  // NULL: the result stays null
        bool bHeader;
    };
    const Case cases[] = {
        {"response-ok.xml", SOAP_OK, "D2AACEC5YSB5DAB1", false},
        {"response-header.xml", SOAP_OK, "41", true},
        {"response-nil.xml", SOAP_OK, nullptr, false},
        {"response-missing-result.xml", SOAP_OK, nullptr, false},
        {"response-mustunderstand.xml", SOAP_MUSTUNDERSTAND, nullptr, true},
    };
    for (const Case& c : cases) {
        // Each row gets a context of its own, so a header, fault or version left by one reply
        // cannot satisfy the checks of the next.
        CTextInput in(Fixture(c.pszFixture));
        GetNewsContentByNewsIDResponse response;
        EXPECT_EQ(c.nResult, soap_recv_GetNewsContentByNewsID(in.get(), &response)) << c.pszFixture;
        // Checked ahead of the result code on purpose: the version is expected even for the reply
        // that is refused because of its header.
        EXPECT_EQ(2, in->version) << c.pszFixture;
        // Header and result text are compared only for a reply that was read to its end.
        if (c.nResult != SOAP_OK) continue;
        EXPECT_EQ(c.bHeader, in->header != nullptr) << c.pszFixture;
        // An absent result must be a null pointer, not an empty string. Both the nil element and
        // the missing one come out this way, with SOAP_OK.
        if (c.pszResultText) {
            EXPECT_STREQ(c.pszResultText, response.GetNewsContentByNewsIDResult) << c.pszFixture;
        } else {
            EXPECT_EQ(nullptr, response.GetNewsContentByNewsIDResult) << c.pszFixture;
        }
    }
}

TEST(SoapEnvelope, Soap12FaultWithSubcodeNodeAndLiteralDetail)
{
    CTextInput in(Fixture("fault-soap12.xml"));
    GetNewsContentByNewsIDResponse response;
    // A fault the service sent: the runtime reports SOAP_FAULT whatever its code.
    EXPECT_EQ(SOAP_FAULT, soap_recv_GetNewsContentByNewsID(in.get(), &response));
    // An ASSERT, because the lines below dereference the fault; the same holds for the Subcode,
    // Detail and __any checks further down.
    ASSERT_NE(nullptr, in->fault);
    EXPECT_EQ(2, in->version);
    EXPECT_STREQ("SOAP-ENV:Sender", Text(soap_faultcode(in.get())));
    EXPECT_STREQ("News item unavailable", Text(soap_faultstring(in.get())));
    ASSERT_NE(nullptr, in->fault->SOAP_ENV__Code->SOAP_ENV__Subcode);
    // A qualified name of a namespace outside the table keeps its URI.
    EXPECT_STREQ("\"urn:errors\":NewsUnavailable", in->fault->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Value);
    // This form returns the string itself, whereas soap_faultcode and its kin return the address
    // of the slot and need Text around them.
    EXPECT_STREQ("\"urn:errors\":NewsUnavailable", soap_fault_subcode(in.get()));
    EXPECT_STREQ("http://node/", in->fault->SOAP_ENV__Node);
    ASSERT_NE(nullptr, in->fault->SOAP_ENV__Detail);
    // Type 0 means that no typed object was recognised in the Detail, so its content is kept as
    // literal XML in __any.
    EXPECT_EQ(0, in->fault->SOAP_ENV__Detail->__type);
    ASSERT_NE(nullptr, in->fault->SOAP_ENV__Detail->__any);
    // Only a word of the literal is looked for, so the test does not depend on how the runtime
    // writes out the tags around it.
    EXPECT_NE(nullptr, std::strstr(in->fault->SOAP_ENV__Detail->__any, "maintenance"));
    EXPECT_STREQ(in->fault->SOAP_ENV__Detail->__any, soap_fault_detail(in.get()));
    EXPECT_EQ(nullptr, response.GetNewsContentByNewsIDResult);
}

// The fault's children may come in any order, so the same accessors have to find code and text
// here. The Detail holds a known type followed by an unknown element, and both have to be kept.
TEST(SoapEnvelope, FaultChildrenInReverseOrderAndATypedDetail)
{
    CTextInput in(Fixture("fault-soap12-reversed.xml"));
    GetNewsContentByNewsIDResponse response;
    EXPECT_EQ(SOAP_FAULT, soap_recv_GetNewsContentByNewsID(in.get(), &response));
    ASSERT_NE(nullptr, in->fault);
    EXPECT_STREQ("SOAP-ENV:Receiver", Text(soap_faultcode(in.get())));
    EXPECT_STREQ("late", Text(soap_faultstring(in.get())));
    EXPECT_STREQ("urn:role", in->fault->SOAP_ENV__Role);
    const SOAP_ENV__Detail* pDetail = in->fault->SOAP_ENV__Detail;
    ASSERT_NE(nullptr, pDetail);
    // The type id tells which class the untyped fault pointer refers to. The cast below is valid
    // only for this id.
    EXPECT_EQ(SOAP_TYPE_GetNewsContentByNewsIDResponse, pDetail->__type);
    ASSERT_NE(nullptr, pDetail->fault);
    EXPECT_STREQ("partial", static_cast<GetNewsContentByNewsIDResponse*>(pDetail->fault)->GetNewsContentByNewsIDResult);
    // The element after the typed object is the literal one.
    ASSERT_NE(nullptr, pDetail->__any);
    EXPECT_NE(nullptr, std::strstr(pDetail->__any, "Extra"));
}

TEST(SoapEnvelope, RepliesThatAreNotTheResponse)
{
    // The three SOAP_NO_DATA rows come with a text the runtime recorded itself. The other rows
    // leave just the result code, so their string must be null.
    struct Case
    {
        const char* pszFixture;
        int nResult;
        const char* pszFaultString;  // what the runtime recorded, NULL for nothing
    };
    const Case cases[] = {
        // A second Reason in a fault: no fault was read, the runtime says why.
        {"fault-soap12-two-reasons.xml", SOAP_NO_DATA, "Data required for operation"},
        // Another response, or the response followed by something else.
        {"body-other-response.xml", SOAP_NO_DATA, "Data required for operation"},
        {"body-trailing-element.xml", SOAP_NO_DATA, "Data required for operation"},
        {"body-empty.xml", SOAP_NO_TAG, nullptr},
        // A SOAP 1.1 envelope is no envelope of the table's version.
        {"fault-soap11.xml", SOAP_TAG_MISMATCH, nullptr},
        {"not-xml.txt", SOAP_EOF, nullptr},
        {"truncated.xml", SOAP_EOF, nullptr},
    };
    for (const Case& c : cases) {
        CTextInput in(Fixture(c.pszFixture));
        GetNewsContentByNewsIDResponse response;
        EXPECT_EQ(c.nResult, soap_recv_GetNewsContentByNewsID(in.get(), &response)) << c.pszFixture;
        if (c.pszFaultString) {
            EXPECT_STREQ(c.pszFaultString, soap_fault_string(in.get())) << c.pszFixture;
        } else {
            EXPECT_EQ(nullptr, soap_fault_string(in.get())) << c.pszFixture;
        }
    }
}

TEST(SoapEnvelope, RepliesTooDeepAreRefused)
{
    // Nesting under an unknown child, which is skipped element by element.
    std::string deep;
    // All 200 elements are closed again, so the reply stays well formed and depth alone can be the
    // reason for refusing it.
    for (int i = 0; i < 200; ++i) deep += "<a>";
    for (int i = 0; i < 200; ++i) deep += "</a>";
    const std::string ok = Fixture("response-ok.xml");
    // This must match the opening tag in response-ok.xml byte for byte, since it marks where the
    // extra child goes: straight after the tag, before the result element.
    const std::string open = "<GetNewsContentByNewsIDResponse xmlns=\"http://www.tavrinorlesk.com/\">";
    std::string deepReply = ok;
    deepReply.insert(deepReply.find(open) + open.size(), "<Unknown>" + deep + "</Unknown>");
    {
        CTextInput in(deepReply);
        GetNewsContentByNewsIDResponse response;
        EXPECT_EQ(SOAP_LEVEL, soap_recv_GetNewsContentByNewsID(in.get(), &response));
    }
    {
        // The same reply at a depth the limit allows is read.
        std::string shallowReply = ok;
        // Unknown and three nested elements make 4 levels below the response, against 201 in the
        // refused reply. Reading must skip them and carry on.
        shallowReply.insert(shallowReply.find(open) + open.size(), "<Unknown><a><a><a/></a></a></Unknown>");
        CTextInput in(shallowReply);
        GetNewsContentByNewsIDResponse response;
        EXPECT_EQ(SOAP_OK, soap_recv_GetNewsContentByNewsID(in.get(), &response));
    }
}

TEST(SoapEnvelope, Soap11FaultInVersionOne)
{
    // The Fault stands alone without an Envelope, so it has to declare the namespaces itself. Its
    // children are out of their usual order, with the code last.
    CTextInput in("<SOAP-ENV:Fault" + soaptest::NamespaceDeclarations() +
                  "><detail><ns1:Info>x</ns1:Info></detail><faultstring>Server was unable to process request.</faultstring>"
                  "<faultstring>second</faultstring><faultcode>SOAP-ENV:Server</faultcode></SOAP-ENV:Fault>");
    ASSERT_TRUE(in.BeginDocument());
    // There is no Envelope to tell the version, so it is set by hand. The accessors below choose
    // by it between faultcode and faultstring and the Code and Reason records.
    in->version = 1;
    ASSERT_EQ(SOAP_OK, soap_getfault(in.get()));
    EXPECT_STREQ("SOAP-ENV:Server", Text(soap_faultcode(in.get())));
    // The second faultstring is skipped: the first is kept.
    EXPECT_STREQ("Server was unable to process request.", Text(soap_faultstring(in.get())));
    ASSERT_NE(nullptr, soap_fault_detail(in.get()));
    EXPECT_NE(nullptr, std::strstr(soap_fault_detail(in.get()), "ns1:Info"));
    EXPECT_STREQ(Text(soap_faultdetail(in.get())), soap_fault_detail(in.get()));
    // Reading through the accessors in version 1 must not create the SOAP 1.2 records.
    EXPECT_EQ(nullptr, in->fault->SOAP_ENV__Code);
}

TEST(SoapEnvelope, AccessorsCreateWhatIsMissing)
{
    {
        // Nothing is read from the empty input; the context only serves to hold the fault that the
        // accessors build.
        CTextInput in("");
        in->version = 2;
        const char** pCode = soap_faultcode(in.get());
        ASSERT_NE(nullptr, pCode);
        EXPECT_EQ(nullptr, *pCode);
        ASSERT_NE(nullptr, in->fault);
        EXPECT_NE(nullptr, in->fault->SOAP_ENV__Code);
        EXPECT_NE(nullptr, in->fault->SOAP_ENV__Reason);
        // The accessor hands out the member's own address, not a copy, so a caller can set the
        // code by writing through it.
        EXPECT_EQ(&in->fault->SOAP_ENV__Code->SOAP_ENV__Value, const_cast<char**>(pCode));
        // The subcode is a Code record of its own under the code.
        const char** pSubcode = soap_faultsubcode(in.get());
        ASSERT_NE(nullptr, pSubcode);
        EXPECT_NE(pCode, pSubcode);
        EXPECT_NE(nullptr, in->fault->SOAP_ENV__Code->SOAP_ENV__Subcode);
        EXPECT_EQ(nullptr, soap_fault_detail(in.get()));
        const char** pDetail = soap_faultdetail(in.get());
        ASSERT_NE(nullptr, pDetail);
        EXPECT_EQ(&in->fault->SOAP_ENV__Detail->__any, const_cast<char**>(pDetail));
    }
    {
        CTextInput in("");
        in->version = 1;
        const char** pCode = soap_faultcode(in.get());
        ASSERT_NE(nullptr, pCode);
        EXPECT_EQ(nullptr, in->fault->SOAP_ENV__Code);
        // In SOAP 1.1 a subcode replaces the code.
        *soap_faultsubcode(in.get()) = "SOAP-ENV:Client";
        // pCode was fetched before the write and sees the new value, which shows that both
        // accessors return the same slot in version 1.
        EXPECT_STREQ("SOAP-ENV:Client", *pCode);
        *soap_faultstring(in.get()) = "text";
        EXPECT_STREQ("text", in->fault->faultstring);
        ASSERT_NE(nullptr, soap_faultdetail(in.get()));
        EXPECT_NE(nullptr, in->fault->detail);
    }
}

TEST(SoapEnvelope, FaultWrittenAndReadBack)
{
    // The records are linked by plain pointers to locals, so they must outlive the WriteText call.
    // The empty braces null every member that is not set. Writable arrays are used because the
    // members are char*, which a string literal does not convert to.
    SOAP_ENV__Code sub{};
    char subValue[] = "ns1:Busy";
    sub.SOAP_ENV__Value = subValue;
    SOAP_ENV__Code code{};
    char value[] = "SOAP-ENV:Receiver";
    code.SOAP_ENV__Value = value;
    code.SOAP_ENV__Subcode = &sub;
    SOAP_ENV__Reason reason{};
    char text[] = "busy";
    reason.SOAP_ENV__Text = text;
    SOAP_ENV__Fault fault{};
    fault.SOAP_ENV__Code = &code;
    fault.SOAP_ENV__Reason = &reason;
    const std::string xml = soaptest::WriteText([&](struct soap* soap) {
        // Serializing comes before putting: the first pass marks what the pointers reach, and the
        // second writes the element using those marks.
        soap_serialize_SOAP_ENV__Fault(soap, &fault);
        soap_put_SOAP_ENV__Fault(soap, &fault, "SOAP-ENV:Fault", nullptr);
    });
    CTextInput in(xml);
    ASSERT_TRUE(in.BeginDocument());
    SOAP_ENV__Fault* pRead = soap_get_SOAP_ENV__Fault(in.get(), nullptr, "SOAP-ENV:Fault", nullptr);
    ASSERT_NE(nullptr, pRead) << xml;
    ASSERT_NE(nullptr, pRead->SOAP_ENV__Code);
    EXPECT_STREQ("SOAP-ENV:Receiver", pRead->SOAP_ENV__Code->SOAP_ENV__Value);
    ASSERT_NE(nullptr, pRead->SOAP_ENV__Code->SOAP_ENV__Subcode);
    // The ns1 prefix belongs to the namespace table, so the name returns unchanged, unlike the
    // urn:errors name above, which comes back with its quoted URI.
    EXPECT_STREQ("ns1:Busy", pRead->SOAP_ENV__Code->SOAP_ENV__Subcode->SOAP_ENV__Value);
    EXPECT_STREQ("busy", pRead->SOAP_ENV__Reason->SOAP_ENV__Text);
    EXPECT_EQ(nullptr, pRead->faultstring);
}

TEST(SoapEnvelope, EveryFixtureThroughEveryResponseClass)
{
    // Outside input read as any response: only a reply holding that very
    // response succeeds, anything else is a result code, never a crash.
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath(""))) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = testsupport::ReadFileBytes(entry.path().string());
        // A null result still counts as a read response, so the nil and missing fixtures belong
        // here. response-mustunderstand.xml does not, as its header makes the call fail. A new
        // fixture that reads successfully has to be added to these conditions.
        const bool bNewsResponse = name == "response-ok.xml" || name == "response-header.xml" ||
                                   name == "response-nil.xml" || name == "response-missing-result.xml";
// k is the number the operation list passes along with each name. For response-ok.xml only k == 3
// may succeed, for body-other-response.xml only k == 4, so renumbering the list means changing
// both. The braces give each expansion a fresh context and response.
#define RECEIVE_AS(k, op)                                                                                  \
    {                                                                                                      \
        CTextInput in(bytes);                                                                              \
        op##Response response;                                                                             \
        const bool bExpectOk = (bNewsResponse && k == 3) || (name == "body-other-response.xml" && k == 4); \
        EXPECT_EQ(bExpectOk, soap_recv_##op(in.get(), &response) == SOAP_OK) << name << " as " << #op;     \
    }
        NEWS_SERVICE_OPERATIONS(RECEIVE_AS)
#undef RECEIVE_AS
    }
}
