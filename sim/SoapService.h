// The simulator's news web service: SOAP 1.2 requests posted to
// "/MorvaneServices/service.asmx", answered with the texts of the generated
// news, as the provider's service does; fault options stand in for its
// failures.
#pragma once

#include <mutex>
#include <string>

#include "NewsCatalog.h"
#include "SimOptions.h"

struct SoapHttpReply
{
    int status = 200;
    std::string contentType = "application/soap+xml; charset=utf-8";
    std::string body;
    bool bCut = false;  // send half the body, then close
    int nDelayMs = 0;   // wait before answering
};

class CSoapService
{
public:
    CSoapService(const SimOptions& options, const CSimNewsCatalog& catalog);

    // The answer to a POST with these headers and this body.
    SoapHttpReply Answer(const std::string& contentType, const std::string& soapAction, const std::string& body);

private:
    SoapHttpReply AnswerRequest(const std::string& contentType, const std::string& soapAction, const std::string& body);
    bool TakeFault();
    void LogRequest(const std::string& contentType, const std::string& soapAction, const std::string& body);

    const SimOptions& m_options;
    const CSimNewsCatalog& m_catalog;
    std::mutex m_lock;
    int m_nRequests = 0;
    int m_nFaults = 0;
};

// The service namespace and the path of the service.
extern const char SIM_SOAP_NAMESPACE[];
extern const char SIM_SOAP_PATH[];
