// Widgets need an application object; tests run under the offscreen platform.
#include <gtest/gtest.h>

#include "QtTestApp.h"

int main(int argc, char** argv)
{
    testsupport::EnsureQtApp("test");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
