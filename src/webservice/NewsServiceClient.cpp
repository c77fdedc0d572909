#include "webservice/NewsServiceClient.h"

#include "webservice/SoapEndpoint.h"
#include "webservice/SoapEnvelope.h"
#include "webservice/SoapSerializerParts.h"

// The namespace table of every context: SOAP 1.2 envelopes, and the service
// namespace as ns1.
struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope", "http://www.w3.org/2003/05/soap-envelope", nullptr},
    {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding", "http://www.w3.org/2003/05/soap-encoding", nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance", nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"ns1", NEWS_SERVICE_NAMESPACE, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {

// The runtime's defaults wait for ever and take any reply; a call may run on
// the user-interface thread, and a reply is outside input. A caller's own
// settings are kept.
constexpr int kConnectTimeout = 10;  // seconds
constexpr int kTransferTimeout = 30;  // seconds without progress
constexpr ULONG64 kMaxReplyLength = 4 * 1024 * 1024;
constexpr unsigned int kMaxNesting = 64;

void BoundExchange(struct soap* soap)
{
    if (!soap->connect_timeout) soap->connect_timeout = kConnectTimeout;
    if (!soap->send_timeout) soap->send_timeout = kTransferTimeout;
    if (!soap->recv_timeout) soap->recv_timeout = kTransferTimeout;
    if (!soap->recv_maxlength || soap->recv_maxlength > kMaxReplyLength) soap->recv_maxlength = kMaxReplyLength;
    if (soap->maxlevel > kMaxNesting) soap->maxlevel = kMaxNesting;
}

template <class W>
struct OperationInfo
{
    const char* pszName;
    const char* pszPutTag;       // "-ns1:" + name: the wrapper writes no element of its own
    const char* pszResponseTag;  // "ns1:" + name + "Response"
    void (*fSerialize)(struct soap*, const W*);
    int (*fPut)(struct soap*, const W*, const char*, const char*);
};

template <class W>
int WriteEnvelope(struct soap* soap, const W& wrapper, const OperationInfo<W>& op)
{
    return soap_envelope_begin_out(soap) || soap_putheader(soap) || soap_body_begin_out(soap) ||
           op.fPut(soap, &wrapper, op.pszPutTag, "") || soap_body_end_out(soap) || soap_envelope_end_out(soap);
}

template <class Resp>
int ReceiveResponse(struct soap* soap, Resp* response, const char* pszResponseTag)
{
    if (!response) return soap_closesock(soap);
    BoundExchange(soap);
    response->soap_default(soap);
    if (soap_begin_recv(soap) || soap_envelope_begin_in(soap) || soap_recv_header(soap) || soap_body_begin_in(soap))
        return soap_closesock(soap);
    response->soap_get(soap, pszResponseTag, "");
    if (soap->error) {
        // Another element directly inside the Body: the service's fault.
        if (soap->error == SOAP_TAG_MISMATCH && soap->level == 2) return soap_recv_fault(soap, 0);
        return soap_closesock(soap);
    }
    if (!soap_body_end_in(soap) && !soap_envelope_end_in(soap)) soap_end_recv(soap);
    return soap_closesock(soap);
}

template <class W, class Req, class Resp>
int CallOperation(struct soap* soap, const char* pszEndpoint, const char* pszAction, Req* request, Resp* response,
                  const OperationInfo<W>& op)
{
    // Built per call: the URL list may change, and other threads call too.
    CString strEndpoint;
    if (!pszEndpoint) {
        strEndpoint = GetDefaultSoapEndpoint();
        if (strEndpoint.GetLength() > SOAP_ENDPOINT_MAX)
            return soap_set_sender_error(soap, "Endpoint too long", nullptr, SOAP_TCP_ERROR);
        pszEndpoint = strEndpoint;
    }
    CString strAction;
    if (!pszAction) {
        strAction = CString(NEWS_SERVICE_NAMESPACE) + op.pszName;
        pszAction = strAction;
    }
    soap->encodingStyle = nullptr;
    BoundExchange(soap);
    W wrapper;
    wrapper.request = request;
    soap_begin(soap);
    soap_serializeheader(soap);
    op.fSerialize(soap, &wrapper);
    if (soap_begin_count(soap)) return soap->error;
    // Counting pass: the length goes into the HTTP header before the body.
    if ((soap->mode & SOAP_IO_LENGTH) && WriteEnvelope(soap, wrapper, op)) return soap->error;
    if (soap_end_count(soap)) return soap->error;
    if (soap_connect(soap, pszEndpoint, pszAction) || WriteEnvelope(soap, wrapper, op) || soap_end_send(soap))
        return soap_closesock(soap);
    return ReceiveResponse(soap, response, op.pszResponseTag);
}

}  // namespace

#define NEWS_CLIENT_CALL_DEFINE(CALL, W, op)                                                                     \
    int CALL(struct soap* soap, const char* soap_endpoint, const char* soap_action, op##Request* request,        \
             op##Response* response)                                                                             \
    {                                                                                                            \
        static const OperationInfo<W> info{#op, "-ns1:" #op, "ns1:" #op "Response", soap_serialize_##W, soap_put_##W}; \
        return CallOperation(soap, soap_endpoint, soap_action, request, response, info);                         \
    }

#define NEWS_CLIENT_CALLS_DEFINE(k, op)                                            \
    NEWS_CLIENT_CALL_DEFINE(Call##op, op##Wrapper, op)                             \
    NEWS_CLIENT_CALL_DEFINE(Call##op##2, op##Wrapper2, op)                         \
    int soap_recv_##op(struct soap* soap, op##Response* response)                  \
    {                                                                              \
        return ReceiveResponse(soap, response, "ns1:" #op "Response");             \
    }
NEWS_SERVICE_OPERATIONS(NEWS_CLIENT_CALLS_DEFINE)
