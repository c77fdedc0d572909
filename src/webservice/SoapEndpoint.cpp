#include "webservice/SoapEndpoint.h"

#include "platform/Sync.h"

namespace {

// Calls on worker threads ask the source while the application may replace
// it: the source is asked under the lock that guards it. Made on first use,
// as the application object installs itself during static initialisation.
CCriticalSection& SourceLock()
{
    static CCriticalSection s_lock;
    return s_lock;
}
CSoapEndpointSource* g_pSource = nullptr;

}  // namespace

void SetSoapEndpointSource(CSoapEndpointSource* pSource)
{
    CSingleLock lock(&SourceLock(), TRUE);
    g_pSource = pSource;
}

CString MakeSoapEndpoint(const CString& strWebService)
{
    return (strWebService.IsEmpty() ? CString(BUILTIN_WEB_SERVICE_BASE) : strWebService) + SOAP_SERVICE_PATH;
}

CString GetDefaultSoapEndpoint()
{
    CSingleLock lock(&SourceLock(), TRUE);
    return g_pSource ? g_pSource->GetSoapEndpoint() : MakeSoapEndpoint(CString());
}
