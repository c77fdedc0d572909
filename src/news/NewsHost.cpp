/*
 * Holds the installed host in one atomic pointer, without deleting it.
 */
#include "news/NewsHost.h"

#include <atomic>

namespace {
std::atomic<CNewsHost*> g_pNewsHost{nullptr};
}

void SetNewsHost(CNewsHost* pHost)
{
    g_pNewsHost = pHost;
}

CNewsHost* GetNewsHost()
{
    return g_pNewsHost;
}
