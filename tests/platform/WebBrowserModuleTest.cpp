// The browser library loaded with the first browser asked for: a library
// that is missing or lacks its entry gives no browser (and no crash); one
// that loads installs its own factory and is handed the engine's callback.
#include <gtest/gtest.h>

#include "platform/WebBrowser.h"

namespace {

const RECT kRect = {0, 0, 100, 100};

class WebBrowserModuleTest : public ::testing::Test
{
protected:
    void TearDown() override { SetWebBrowserFactory(nullptr); }
};

TEST_F(WebBrowserModuleTest, MissingOrUnfitLibraryGivesNoBrowser)
{
    for (const char* path : {TVORK_BINARY_DIR_PATH "/no-such-folder/libtvork_web.so", WEB_MODULE_WITHOUT_ENTRY}) {
        int nStarted = 0;
        InstallWebBrowserModule(path, [&nStarted] { ++nStarted; });
        // Asked twice: the failed load is not tried again, and neither call
        // makes a browser.
        EXPECT_EQ(CreateWebBrowser(nullptr, kRect, 1), nullptr) << path;
        EXPECT_EQ(CreateWebBrowser(nullptr, kRect, 1), nullptr) << path;
        EXPECT_EQ(nStarted, 0) << path;
    }
}

TEST_F(WebBrowserModuleTest, LoadedLibraryInstallsItsFactoryWithTheCallback)
{
    // The fixture library's factory runs the callback it was handed and
    // makes no window.
    int nStarted = 0;
    InstallWebBrowserModule(WEB_MODULE_WITH_ENTRY, [&nStarted] { ++nStarted; });
    EXPECT_EQ(nStarted, 0);
    EXPECT_EQ(CreateWebBrowser(nullptr, kRect, 1), nullptr);
    EXPECT_EQ(nStarted, 1);
    // From then on the library's own factory answers.
    EXPECT_EQ(CreateWebBrowser(nullptr, kRect, 2), nullptr);
    EXPECT_EQ(nStarted, 2);
}

}  // namespace
