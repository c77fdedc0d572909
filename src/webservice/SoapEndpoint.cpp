#include "webservice/SoapEndpoint.h"

#include <mutex>

namespace {

// Calls on worker threads ask the source while the application may replace
// it: the source is asked under the lock that guards it.
std::mutex g_sourceLock;
CSoapEndpointSource* g_pSource = nullptr;

}  // namespace

void SetSoapEndpointSource(CSoapEndpointSource* pSource)
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    g_pSource = pSource;
}

CString MakeSoapEndpoint(const CString& strWebService)
{
    return (strWebService.IsEmpty() ? CString(BUILTIN_WEB_SERVICE_BASE) : strWebService) + SOAP_SERVICE_PATH;
}

CString GetDefaultSoapEndpoint()
{
    std::lock_guard<std::mutex> lock(g_sourceLock);
    return g_pSource ? g_pSource->GetSoapEndpoint() : MakeSoapEndpoint(CString());
}
