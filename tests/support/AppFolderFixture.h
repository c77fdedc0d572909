// A test whose application folder is a fresh temporary folder.
#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The two ways a user's write fails that every kind of write is put through:
// the disk is full, or the user made the file read-only (chmod a-w).
enum class WriteFault { DiskFull, ReadOnlyFile };

inline const std::vector<WriteFault>& AllWriteFaults()
{
    static const std::vector<WriteFault> faults = {WriteFault::DiskFull, WriteFault::ReadOnlyFile};
    return faults;
}

inline const char* WriteFaultName(WriteFault fault)
{
    return fault == WriteFault::DiskFull ? "disk full" : "read-only file";
}

// The fault while it lives: every save fails, or the file (a real path,
// which must exist) has no write permission; undone as it goes.
class ScopedWriteFault
{
public:
    ScopedWriteFault(WriteFault fault, std::string realPath) : m_fault(fault), m_path(std::move(realPath))
    {
        if (m_fault == WriteFault::DiskFull) platform_testing::FailWritesAfter(0);
        else EXPECT_EQ(::chmod(m_path.c_str(), 0444), 0) << m_path;
    }
    ~ScopedWriteFault()
    {
        if (m_fault == WriteFault::DiskFull) platform_testing::ClearWriteFailure();
        else ::chmod(m_path.c_str(), 0644);
    }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

private:
    WriteFault m_fault;
    std::string m_path;
};
