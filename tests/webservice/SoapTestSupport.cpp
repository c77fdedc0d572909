/*
 * Gives the serializer tests contexts that work on string streams instead of a connection.
 * CTextInput keeps one context reading its own stream for as long as the object lives, while
 * WriteText creates, uses and frees a context within one call and returns what was written as a
 * string.
 */
#include "SoapTestSupport.h"

namespace soaptest {

std::string NamespaceDeclarations()
{
    return " xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:ns1=\"http://www.tavrinorlesk.com/\"";
}

std::string Envelope(const std::string& body, const std::string& header)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope" + NamespaceDeclarations() + ">" + header +
           "<SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

CTextInput::CTextInput(const std::string& text, soap_mode mode) : m_in(text), m_pSoap(soap_new1(mode))
{
    m_pSoap->is = &m_in;
}

CTextInput::~CTextInput()
{
    // The order matters: first the class objects the context manages, then its other allocated
    // data, then the context itself. Pointers into data read from the input must not outlive this
    // object.
    soap_destroy(m_pSoap);
    soap_end(m_pSoap);
    soap_free(m_pSoap);
}

bool CTextInput::BeginDocument()
{
    soap_begin(m_pSoap);
    return soap_begin_recv(m_pSoap) == SOAP_OK;
}

std::string WriteText(const std::function<void(struct soap*)>& write, soap_mode mode)
{
    std::ostringstream out;
    struct soap* pSoap = soap_new1(mode);
    pSoap->os = &out;
    soap_begin(pSoap);
    soap_begin_send(pSoap);
    write(pSoap);
    soap_end_send(pSoap);
    soap_destroy(pSoap);
    soap_end(pSoap);
    soap_free(pSoap);
    // Without the XML declaration the runtime puts first.
    std::string text = out.str();
    if (text.compare(0, 5, "<?xml") == 0) text.erase(0, text.find("?>\n") + 3);
    return text;
}

}  // namespace soaptest
