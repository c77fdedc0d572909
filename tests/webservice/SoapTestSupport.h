// Contexts that read XML from a text and write it into a text, for the tests
// of the serializers without a connection, and the element texts the tests
// compare with.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "webservice/SoapRuntime.h"

namespace soaptest {

// The namespace declarations the runtime writes on the first element.
std::string NamespaceDeclarations();
// The text wrapped in a SOAP 1.2 envelope and body with the table's prefixes.
std::string Envelope(const std::string& body, const std::string& header = std::string());

// A context whose input is the text (plain XML, or an HTTP-less envelope).
class CTextInput
{
public:
    explicit CTextInput(const std::string& text, soap_mode mode = 0);
    ~CTextInput();
    CTextInput(const CTextInput&) = delete;
    CTextInput& operator=(const CTextInput&) = delete;
    struct soap* operator->() { return m_pSoap; }
    struct soap* get() { return m_pSoap; }
    // Starts reading a plain XML document (not through a client call).
    bool BeginDocument();

private:
    std::istringstream m_in;
    struct soap* m_pSoap;
};

// What the writer writes with a fresh context, as text (no HTTP, no XML
// declaration).
std::string WriteText(const std::function<void(struct soap*)>& write, soap_mode mode = 0);

}  // namespace soaptest
