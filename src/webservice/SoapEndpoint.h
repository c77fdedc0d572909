// Where the news web service's calls go when the caller names no endpoint:
// the URL list's "webservice" base address followed by the service path, as
// the application object builds it. The application installs itself as the
// source at start; until then (and in programs without one) the built-in
// base address of the provider's web-service host serves.
#pragma once

#include "platform/CString.h"

// The service's path under the web-service base address.
constexpr char SOAP_SERVICE_PATH[] = "/MorvaneServices/service.asmx";
// The provider's web-service host when the URL list names none (no trailing
// slash): the same base that the web-content downloads fall back to.
constexpr char BUILTIN_WEB_SERVICE_BASE[] = "http://ws.tavrinorlesk.com";
// The longest endpoint a call built from the URL list accepts.
constexpr int SOAP_ENDPOINT_MAX = 255;

// Implemented by the application object.
class CSoapEndpointSource
{
public:
    virtual ~CSoapEndpointSource() = default;
    // The endpoint for a call made without one, built anew on every call so
    // that a URL list that arrives later takes effect at the next call.
    virtual CString GetSoapEndpoint() = 0;
};

// Installs the source (NULL: none); it must stay alive until it is replaced.
void SetSoapEndpointSource(CSoapEndpointSource* pSource);

// The endpoint of a "webservice" base address: the base followed by the
// service path, no slash added or removed; an empty base gives the built-in
// one.
CString MakeSoapEndpoint(const CString& strWebService);

// The endpoint a call without one uses: the installed source's, else the
// built-in default.
CString GetDefaultSoapEndpoint();
