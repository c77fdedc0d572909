// A test whose application folder is a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

class AppFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = GetAppFolder();
        SetAppFolder(FromRealPath(m_dir.path()));
    }
    void TearDown() override { SetAppFolder(m_saved); }

    // The real path of a file in the application folder (UTF-8, slashes).
    std::string Real(const std::string& rel) const { return m_dir.file(rel); }

    testsupport::TempDir m_dir;
    CString m_saved;
};

// Makes every save fail after n bytes while it lives, also when an assertion
// ends the test early.
struct WriteFailure
{
    explicit WriteFailure(long long n) { platform_testing::FailWritesAfter(n); }
    ~WriteFailure() { platform_testing::ClearWriteFailure(); }
    WriteFailure(const WriteFailure&) = delete;
    WriteFailure& operator=(const WriteFailure&) = delete;
};
