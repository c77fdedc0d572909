/*
 * Shares one sink pointer between threads through an atomic.
 */
#include "data/DataRequests.h"

#include <atomic>

namespace {
std::atomic<CDataRequestSink*> g_pSink{nullptr};
}  // namespace

CDataRequestSink* GetDataRequestSink()
{
    return g_pSink.load();
}

void SetDataRequestSink(CDataRequestSink* pSink)
{
    // The replaced sink is not deleted.
    g_pSink.store(pSink);
}
