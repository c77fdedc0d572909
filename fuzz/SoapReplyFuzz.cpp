// The replies of the news web service: an envelope read by the receiving
// half of each client call, as a reply that arrived on the connection.
#include <sstream>

#include "FuzzTarget.h"
#include "webservice/NewsServiceClient.h"
#include "webservice/SoapRuntime.h"

namespace {

template <class Response>
void Receive(const std::string& text, int (*recv)(struct soap*, Response*))
{
    std::istringstream input(text);
    struct soap* pSoap = soap_new();
    pSoap->is = &input;
    Response response;
    (void)recv(pSoap, &response);
    (void)soap_fault_string(pSoap);
    soap_destroy(pSoap);
    soap_end(pSoap);
    soap_free(pSoap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t kind = in.Byte();
    const std::string text = in.Rest();
    switch (kind % 4) {
    case 0: Receive<GetNewsContentByNewsIDResponse>(text, soap_recv_GetNewsContentByNewsID); break;
    case 1: Receive<GetF9NewsContentByNewsIDResponse>(text, soap_recv_GetF9NewsContentByNewsID); break;
    case 2: Receive<GetStockHistoryNewsContentByIDResponse>(text, soap_recv_GetStockHistoryNewsContentByID); break;
    default: Receive<GetGGXXContentResponse>(text, soap_recv_GetGGXXContent); break;
    }
    return 0;
}
