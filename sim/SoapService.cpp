/*
 * Answers the SOAP 1.2 requests for news texts that the simulator serves over HTTP, and can spoil
 * the answers on purpose to exercise a client. Answer counts and logs the request and decides
 * under the lock whether a fault applies. Some faults replace the whole reply, while the others
 * alter or mark the one AnswerRequest builds. AnswerRequest parses the body into a tree of
 * XmlNode, checks the envelope, namespace and action, then finds the operation in a table and asks
 * the news catalog for the item. Request count and fault count are shared between calls, so they
 * change only while m_lock is held.
 */
#include "SoapService.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

// Ends in a slash because the expected action is this string with the operation's element name
// appended directly. It is also the namespace that the request element and its id children must
// carry.
const char SIM_SOAP_NAMESPACE[] = "http://www.tavrinorlesk.com/";
const char SIM_SOAP_PATH[] = "/MorvaneServices/service.asmx";

namespace {

// Requests must use the 1.2 envelope. The 1.1 namespace is recognised just to choose the
// VersionMismatch fault code, and is written by the fault that imitates a 1.1 reply.
const char kSoap12Envelope[] = "http://www.w3.org/2003/05/soap-envelope";
const char kSoap11Envelope[] = "http://schemas.xmlsoap.org/soap/envelope/";
// Bounds the recursion of ReadElement. The root is depth 0 and the test is "greater than", so 33
// nested levels are accepted and a 34th fails the parse.
constexpr int kMaxDepth = 32;
constexpr int kSlowAnswerMs = 1500;
constexpr size_t kLongAnswerBytes = 5 * 1024 * 1024;

// -- a small namespace-aware XML reader, enough for a request envelope

struct XmlNode
{
    // The namespace the prefix resolved to, not the prefix itself, so lookups work whatever prefix
    // the client chose. Empty when the element has no prefix and no default namespace is in force.
    std::string ns;
    std::string local;
    std::map<std::string, std::string> attributes;  // by qualified name
    // All character data directly inside the element, joined across child elements, comments and
    // CDATA sections, with white space kept.
    std::string text;
    std::vector<XmlNode> children;
};

class CXmlReader
{
public:
    // Keeps a reference to the document, so the string must outlive the reader. The position only
    // moves forward, which makes a reader good for one Read.
    explicit CXmlReader(const std::string& doc) : m_doc(doc) {}

    bool Read(XmlNode& root)
    {
        SkipMisc();
        std::map<std::string, std::string> scope;
        if (!ReadElement(root, scope, 0)) return false;
        SkipMisc();
        // Anything but white space, comments or declarations after the root element makes the
        // document invalid.
        return m_pos == m_doc.size();
    }

private:
    // Matches without moving; near the end of the document the compared piece is shorter than the
    // pattern and so does not match.
    bool At(const char* s) const { return m_doc.compare(m_pos, std::char_traits<char>::length(s), s) == 0; }
    bool Skip(const char* s)
    {
        if (!At(s)) return false;
        m_pos += std::char_traits<char>::length(s);
        return true;
    }
    bool SkipPast(const char* s)
    {
        const size_t at = m_doc.find(s, m_pos);
        if (at == std::string::npos) return false;
        m_pos = at + std::char_traits<char>::length(s);
        return true;
    }
    void SkipSpace()
    {
        while (m_pos < m_doc.size() && (m_doc[m_pos] == ' ' || m_doc[m_pos] == '\t' || m_doc[m_pos] == '\r' || m_doc[m_pos] == '\n'))
            ++m_pos;
    }
    // Declarations, comments and white space between elements.
    void SkipMisc()
    {
        for (;;) {
            SkipSpace();
            if (Skip("<?")) {
                if (!SkipPast("?>")) m_pos = m_doc.size() + 1;
            } else if (Skip("<!--")) {
                if (!SkipPast("-->")) m_pos = m_doc.size() + 1;
            } else {
                return;
            }
        }
    }
    // Stops at white space, '/', '>' or '=' without consuming it, and does not check which
    // characters a name may hold. An empty result means no name was there, which callers must
    // test.
    std::string ReadName()
    {
        const size_t start = m_pos;
        while (m_pos < m_doc.size() && std::string(" \t\r\n/>=").find(m_doc[m_pos]) == std::string::npos) ++m_pos;
        return m_doc.substr(start, m_pos - start);
    }
    // Picks the sequence length from the size of the code point, then spreads its bits six at a
    // time over the trailing bytes. For example 0x20AC falls in the three-byte branch and gives E2
    // 82 AC.
    static void PutUtf8(std::string& out, unsigned long c)
    {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    // Appends to the output rather than replacing it, which lets ReadElement gather text in
    // pieces. A bare '&', an unterminated reference or a name outside the five predefined ones
    // fails the whole parse.
    static bool Unescape(const std::string& in, std::string& out)
    {
        static const std::map<std::string, char> named = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != '&') {
                out.push_back(in[i]);
                continue;
            }
            const size_t end = in.find(';', i);
            if (end == std::string::npos) return false;
            const std::string ref = in.substr(i + 1, end - i - 1);
            if (!ref.empty() && ref[0] == '#') {
                const bool bHex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
                char* stop = nullptr;
                // The digits start after "#" or "#x": "&#x41;" parses "41" in base 16 and yields
                // 'A'. With no digits the result is 0, so the zero test rejects "&#;" as well,
                // while the stop test catches trailing characters that are not digits.
                const unsigned long c = std::strtoul(ref.c_str() + (bHex ? 2 : 1), &stop, bHex ? 16 : 10);
                if (*stop || c == 0 || c > 0x10FFFF) return false;
                PutUtf8(out, c);
            } else {
                auto it = named.find(ref);
                if (it == named.end()) return false;
                out.push_back(it->second);
            }
            // Leaves the index on the ';' so that the loop's increment moves past the reference.
            i = end;
        }
        return true;
    }
    // Splits a name at its first colon and looks the prefix up, the empty prefix standing for the
    // default namespace. An undeclared prefix is an error, but a missing default namespace just
    // gives an empty one.
    static bool Resolve(const std::string& qname, const std::map<std::string, std::string>& scope, std::string& ns,
                        std::string& local)
    {
        const size_t colon = qname.find(':');
        const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
        local = colon == std::string::npos ? qname : qname.substr(colon + 1);
        auto it = scope.find(prefix);
        if (it == scope.end()) {
            ns.clear();
            return prefix.empty();
        }
        ns = it->second;
        return true;
    }
    // Reads one element and, recursively, everything in it. The scope is taken by value on
    // purpose: declarations made here reach the children but not the parent or the siblings.
    bool ReadElement(XmlNode& node, std::map<std::string, std::string> scope, int nDepth)
    {
        if (nDepth > kMaxDepth || !Skip("<")) return false;
        const std::string qname = ReadName();
        if (qname.empty()) return false;
        bool bEmpty = false;
        for (;;) {
            SkipSpace();
            // "/>" is consumed here but ">" is only looked at, so the step after the loop must
            // move past it for an element with content.
            if ((bEmpty = Skip("/>")) || At(">")) break;
            const std::string name = ReadName();
            SkipSpace();
            if (name.empty() || !Skip("=")) return false;
            SkipSpace();
            if (m_pos >= m_doc.size() || (m_doc[m_pos] != '"' && m_doc[m_pos] != '\'')) return false;
            const char quote = m_doc[m_pos++];
            const size_t end = m_doc.find(quote, m_pos);
            if (end == std::string::npos) return false;
            std::string value;
            if (!Unescape(m_doc.substr(m_pos, end - m_pos), value)) return false;
            m_pos = end + 1;
            // Declarations go into this element's copy of the scope, with the default namespace
            // under the empty key. They are kept among the attributes too.
            if (name == "xmlns") scope[""] = value;
            else if (name.compare(0, 6, "xmlns:") == 0) scope[name.substr(6)] = value;
            node.attributes[name] = value;
        }
        // Resolved only after all attributes are read, since an element may use a prefix that it
        // declares itself.
        if (!Resolve(qname, scope, node.ns, node.local)) return false;
        if (bEmpty) return true;
        ++m_pos;  // '>'
        for (;;) {
            const size_t lt = m_doc.find('<', m_pos);
            if (lt == std::string::npos) return false;
            if (!Unescape(m_doc.substr(m_pos, lt - m_pos), node.text)) return false;
            m_pos = lt;
            if (Skip("</")) {
                // Compared as written, prefix included, so a closing tag with another prefix for
                // the same namespace does not match.
                if (ReadName() != qname) return false;
                SkipSpace();
                return Skip(">");
            }
            if (Skip("<!--")) {
                if (!SkipPast("-->")) return false;
            } else if (Skip("<![CDATA[")) {
                const size_t end = m_doc.find("]]>", m_pos);
                if (end == std::string::npos) return false;
                // CDATA is taken literally, so '&' in it is not treated as a reference.
                node.text += m_doc.substr(m_pos, end - m_pos);
                m_pos = end + 3;
            } else if (At("<!") || At("<?")) {
                return false;
            } else {
                node.children.emplace_back();
                // The reference to the new child stays good during the recursion because the
                // nested call adds to the child's own list, not to this one.
                if (!ReadElement(node.children.back(), scope, nDepth + 1)) return false;
            }
        }
    }

    const std::string& m_doc;
    size_t m_pos = 0;
};

// Returns the first direct child that matches, or null. The pointer refers into the tree, so the
// parsed root must stay alive and unchanged while it is used.
const XmlNode* Child(const XmlNode& node, const char* ns, const char* local)
{
    for (const XmlNode& c : node.children)
        if (c.ns == ns && c.local == local) return &c;
    return nullptr;
}

// Meant for element text: quotes are left alone, so the result does not suit an attribute value.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out.push_back(c);
    }
    return out;
}

// -- replies

std::string Envelope12(const std::string& body)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"") +
           kSoap12Envelope +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body>" +
           body + "</soap:Body></soap:Envelope>";
}

// The HTTP status is independent of the fault code, which lets a caller send a fault with status
// 200. The reason is escaped because it may echo request text, but the detail goes in as
// ready-made XML.
SoapHttpReply Fault12(int nStatus, const char* pszCode, const std::string& reason, const std::string& detail = std::string())
{
    SoapHttpReply r;
    r.status = nStatus;
    r.body = Envelope12(std::string("<soap:Fault><soap:Code><soap:Value>") + pszCode +
                        "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"en\">" + Escape(reason) +
                        "</soap:Text></soap:Reason>" + (detail.empty() ? "" : "<soap:Detail>" + detail + "</soap:Detail>") +
                        "</soap:Fault>");
    return r;
}

SoapHttpReply Fault11(const std::string& reason)
{
    SoapHttpReply r;
    r.status = 500;
    r.contentType = "text/xml; charset=utf-8";
    r.body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + kSoap11Envelope +
             "\"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + Escape(reason) +
             "</faultstring><detail /></soap:Fault></soap:Body></soap:Envelope>";
    return r;
}

// The operations the program calls: their content kind and id child.
struct SoapOperation
{
    const char* pszName;
    int nKind;
    const char* pszIdChild;
};

const SoapOperation kOperations[] = {
    {"GetNewsContentByNewsID", SIM_NEWS_MAIN, "NewsID"},
    {"GetDaPanNewsContentByNewsID", SIM_NEWS_MARKET, "NewsID"},
    {"GetYanJiuNewsContentByNewsID", SIM_NEWS_RESEARCH, "NewsID"},
    {"GetMarqueeNewsContentByNewsID", SIM_NEWS_MARQUEE, "NewsID"},
    {"GetF9NewsContentByNewsID", SIM_NEWS_F9, "NewsID"},
    {"GetStockHistoryNewsContentByID", SIM_NEWS_HISTORY, "NewsID"},
    {"GetGGXXContent", SIM_NEWS_STOCK, "vid"},
};

// The action parameter of a SOAP 1.2 content type, empty when there is none.
std::string ActionOf(const std::string& contentType)
{
    const size_t at = contentType.find("action=");
    if (at == std::string::npos) return std::string();
    std::string value = contentType.substr(at + 7);
    const size_t end = value.find(';');
    if (end != std::string::npos) value.resize(end);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

CSoapService::CSoapService(const SimOptions& options, const CSimNewsCatalog& catalog)
    : m_options(options), m_catalog(catalog)
{
}

// Counts a fault as used when it returns true, so it must be called once per request and with
// m_lock held. A count of zero or less puts no limit on how many requests get the fault.
bool CSoapService::TakeFault()
{
    if (m_options.soapFault.empty()) return false;
    if (m_options.soapFaultCount > 0 && m_nFaults >= m_options.soapFaultCount) return false;
    ++m_nFaults;
    return true;
}

// Uses m_nRequests as the file number, so it runs after the increment and under the same lock;
// otherwise two requests could share a name. The configured directory must exist, as opening the
// file does not create it.
void CSoapService::LogRequest(const std::string& contentType, const std::string& soapAction, const std::string& body)
{
    if (m_options.soapLog.empty()) return;
    char name[32];
    std::snprintf(name, sizeof(name), "/request-%d.txt", m_nRequests);
    // Written beside and renamed into place: a reader that sees the file sees
    // all of it.
    const std::string path = m_options.soapLog + name, part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "Content-Type: " << contentType << "\n"
            << "SOAPAction: " << soapAction << "\n\n"
            << body;
    }
    std::rename(part.c_str(), path.c_str());
}

SoapHttpReply CSoapService::Answer(const std::string& contentType, const std::string& soapAction, const std::string& body)
{
    std::string fault;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_nRequests;
        LogRequest(contentType, soapAction, body);
        // The fault is copied to a local so that building the answer, including the catalog
        // lookup, happens after the lock is released.
        if (TakeFault()) fault = m_options.soapFault;
    }
    if (!fault.empty()) std::fprintf(stderr, "marketsim: soap fault %s\n", fault.c_str());
    if (fault == "soap12") return Fault12(200, "soap:Sender", "News item unavailable",
                                          std::string("<Reason xmlns=\"") + SIM_SOAP_NAMESPACE + "\">maintenance</Reason>");
    if (fault == "soap11") return Fault11("Server was unable to process request.");
    if (fault == "http500")
        return Fault12(500, "soap:Receiver", "Server was unable to process request. ---> Object reference not set to an instance of an object.");
    if (fault == "notxml") {
        SoapHttpReply r;
        r.contentType = "text/plain";
        r.body = "Service temporarily unavailable";
        return r;
    }
    SoapHttpReply r = AnswerRequest(contentType, soapAction, body);
    // Cutting and delaying are only marked on the reply here; nothing is shortened and no time is
    // spent in this method.
    if (fault == "cut") r.bCut = true;
    if (fault == "slow") r.nDelayMs = kSlowAnswerMs;
    if (fault == "long") {
        // A well-formed answer longer than any client should take.
        const size_t at = r.body.find("Response xmlns=");
        const size_t end = at == std::string::npos ? at : r.body.find('>', at);
        if (end != std::string::npos) r.body.insert(end + 1, "<Padding>" + std::string(kLongAnswerBytes, '0') + "</Padding>");
    }
    if (fault == "nil" || fault == "missing") {
        // The result element of a successful answer, as nil or left out.
        const size_t open = r.body.find("Result>");
        const size_t start = open == std::string::npos ? open : r.body.rfind('<', open);
        const size_t close = r.body.find("Result>", open + 7);
        if (r.status == 200 && start != std::string::npos && close != std::string::npos) {
            // For "<AResult>x</AResult>" at offset 0, start is 0, open is 2 and close is 13. The
            // name is then the 7 characters "AResult", and the 20 characters up to close + 7 are
            // replaced. An answer without a result element is left as it is.
            const std::string name = r.body.substr(start + 1, open + 6 - start - 1);
            r.body.replace(start, close + 7 - start, fault == "nil" ? "<" + name + " xsi:nil=\"true\" />" : "");
        }
    }
    return r;
}

SoapHttpReply CSoapService::AnswerRequest(const std::string& contentType, const std::string& soapAction,
                                          const std::string& body)
{
    // Compares just the first 20 characters, the length of the media type, so parameters such as
    // charset and action may follow.
    if (contentType.compare(0, 20, "application/soap+xml") != 0) {
        SoapHttpReply r;
        r.status = 415;
        r.contentType = "text/plain";
        r.body = "Unsupported media type";
        return r;
    }
    XmlNode root;
    if (!CXmlReader(body).Read(root)) return Fault12(400, "soap:Sender", "The request is not well-formed XML.");
    if (root.local != "Envelope" || root.ns != kSoap12Envelope)
        return Fault12(500, root.ns == kSoap11Envelope ? "soap:VersionMismatch" : "soap:Sender", "Not a SOAP 1.2 envelope.");
    const XmlNode* pBody = Child(root, kSoap12Envelope, "Body");
    // Only elements count as children, so white space and comments around the request element do
    // no harm.
    if (!pBody || pBody->children.size() != 1) return Fault12(500, "soap:Sender", "The Body must hold one request element.");
    const XmlNode& request = pBody->children[0];
    if (request.ns != SIM_SOAP_NAMESPACE) return Fault12(500, "soap:Sender", "Unknown namespace " + request.ns);
    const std::string action = ActionOf(contentType);
    const std::string expected = SIM_SOAP_NAMESPACE + request.local;
    // The action may come in the content type, as SOAP 1.2 has it, or in a SOAPAction header,
    // quoted or bare. Either may be absent, but one that is present must name the same operation
    // as the request element.
    if ((!action.empty() && action != expected) || (!soapAction.empty() && soapAction != expected && soapAction != "\"" + expected + "\""))
        return Fault12(500, "soap:Sender", "Unexpected action " + action + soapAction);
    for (const SoapOperation& op : kOperations) {
        if (request.local != op.pszName) continue;
        const XmlNode* pId = Child(request, SIM_SOAP_NAMESPACE, op.pszIdChild);
        const XmlNode* pClass = Child(request, SIM_SOAP_NAMESPACE, "ClassID");
        // A missing id element is treated like an unknown item, and a missing ClassID is passed to
        // the catalog as an empty string.
        const std::optional<SimNewsItem> pItem =
            pId ? m_catalog.Serve(op.nKind, pId->text, pClass ? pClass->text : std::string()) : std::nullopt;
        // An unknown item answers without a result, as the service does for a
        // null text.
        std::string response = std::string("<") + op.pszName + "Response xmlns=\"" + SIM_SOAP_NAMESPACE + "\">";
        if (pItem) response += std::string("<") + op.pszName + "Result>" + EncodeNewsText(*pItem) + "</" + op.pszName + "Result>";
        response += std::string("</") + op.pszName + "Response>";
        SoapHttpReply r;
        r.body = Envelope12(response);
        return r;
    }
    return Fault12(500, "soap:Sender", "Operation " + request.local + " is not served here.");
}
