// Stand-ins for the browser library in the loader's test: with the entry, it
// installs a factory that runs the engine callback it was handed and makes
// no window; without it, it is a library that does not fit.
#include <functional>

#include "platform/WebBrowser.h"

#ifdef WITH_ENTRY
namespace {

std::function<void()> g_onEngineStarted;

CWebBrowser* MakeNothing(CWnd*, const RECT&, UINT)
{
    if (g_onEngineStarted) g_onEngineStarted();
    return nullptr;
}

}  // namespace

extern "C" void InstallWebBrowserLibrary(const std::function<void()>* pOnEngineStarted)
{
    g_onEngineStarted = pOnEngineStarted ? *pOnEngineStarted : std::function<void()>();
    SetWebBrowserFactory(MakeNothing);
}
#else
extern "C" int WebModuleFixtureWithoutEntry()
{
    return 1;
}
#endif
