// The client calls of the news web service: one per operation and binding
// (`Call<operation>` and `Call<operation>2`, alike on the wire and for the
// caller). A call runs synchronously on the calling thread with the caller's
// context: it posts the request element as a SOAP 1.2 envelope, reads the
// response element into the response object and returns the context's error
// code, 0 when the whole reply was read. On 0 the response's result string
// lives in the context's memory until the caller ends the context; a fault
// the service sent is left in the context (soap_faultcode, soap_faultstring).
// A null endpoint means the default endpoint (SoapEndpoint.h), a null action
// the operation's default SOAPAction (the service namespace followed by the
// operation name), a null response sends without reading a reply.
#pragma once

#include "webservice/OperationWrappers.h"

struct soap;

// The service namespace: the provider's web-site root, ending with "/".
constexpr char NEWS_SERVICE_NAMESPACE[] = "http://www.tavrinorlesk.com/";

#define NEWS_CLIENT_CALLS_DECLARE(k, op)                                                                   \
    int Call##op(struct soap* soap, const char* soap_endpoint, const char* soap_action, op##Request* request, \
                 op##Response* response);                                                                  \
    int Call##op##2(struct soap* soap, const char* soap_endpoint, const char* soap_action, op##Request* request, \
                    op##Response* response);                                                               \
    /* The receiving half of a call: reads the reply on the context's input into the response. */          \
    int soap_recv_##op(struct soap* soap, op##Response* response);
NEWS_SERVICE_OPERATIONS(NEWS_CLIENT_CALLS_DECLARE)
#undef NEWS_CLIENT_CALLS_DECLARE
