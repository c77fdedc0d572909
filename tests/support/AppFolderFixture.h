// A test whose application folder is a fresh temporary folder.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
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

// The ways a user's write fails: the disk is full, the user made the file
// read-only (chmod a-w), or its folder. Every kind of write is put through
// the first two; a file that may not exist yet through NewFileWriteFaults.
enum class WriteFault { DiskFull, ReadOnlyFile, ReadOnlyFolder };

inline const std::vector<WriteFault>& AllWriteFaults()
{
    static const std::vector<WriteFault> faults = {WriteFault::DiskFull, WriteFault::ReadOnlyFile};
    return faults;
}

inline const char* WriteFaultName(WriteFault fault)
{
    switch (fault) {
    case WriteFault::DiskFull: return "disk full";
    case WriteFault::ReadOnlyFile: return "read-only file";
    default: return "read-only folder";
    }
}

// A folder the user made read-only (chmod a-w) while it lives: nothing in it
// can be created, deleted or renamed. A privileged process writes through
// the mode bits, so there the folder is made immutable as well. Held() is
// false where the folder could not be made read-only.
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder(std::string realPath) : m_path(std::move(realPath))
    {
        struct stat st;
        if (::stat(m_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
        m_mode = st.st_mode & 07777;
        if (::chmod(m_path.c_str(), 0555) != 0) return;
        m_bModeSet = true;
        if (::faccessat(AT_FDCWD, m_path.c_str(), W_OK, AT_EACCESS) != 0) {
            m_bHeld = true;
            return;
        }
        m_bImmutable = m_bHeld = SetImmutable(true);
    }
    ~ScopedReadOnlyFolder()
    {
        if (m_bImmutable) SetImmutable(false);
        if (m_bModeSet) ::chmod(m_path.c_str(), m_mode);
    }
    ScopedReadOnlyFolder(const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator=(const ScopedReadOnlyFolder&) = delete;

    bool Held() const { return m_bHeld; }

private:
    bool SetImmutable(bool bOn) const
    {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        // The kernel reads and writes these flags as an int.
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::string m_path;
    mode_t m_mode = 0755;
    bool m_bModeSet = false;
    bool m_bImmutable = false;
    bool m_bHeld = false;
};

// The fault while it lives: every save fails, the file (a real path, which
// must exist) has no write permission, or its folder is read-only; undone
// as it goes.
class ScopedWriteFault
{
public:
    ScopedWriteFault(WriteFault fault, std::string realPath) : m_fault(fault), m_path(std::move(realPath))
    {
        if (m_fault == WriteFault::DiskFull) {
            platform_testing::FailWritesAfter(0);
        } else if (m_fault == WriteFault::ReadOnlyFile) {
            EXPECT_EQ(::chmod(m_path.c_str(), 0444), 0) << m_path;
        } else {
            m_pFolder = std::make_unique<ScopedReadOnlyFolder>(m_path.substr(0, m_path.rfind('/')));
            EXPECT_TRUE(m_pFolder->Held()) << m_path;
        }
    }
    ~ScopedWriteFault()
    {
        if (m_fault == WriteFault::DiskFull) platform_testing::ClearWriteFailure();
        else if (m_fault == WriteFault::ReadOnlyFile) ::chmod(m_path.c_str(), 0644);
    }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;

private:
    WriteFault m_fault;
    std::string m_path;
    std::unique_ptr<ScopedReadOnlyFolder> m_pFolder;
};

// Whether this process can have a read-only folder (a privileged one needs
// the right to make it immutable).
inline bool ReadOnlyFolderPossible()
{
    static const bool bPossible = [] {
        testsupport::TempDir probe;
        return ScopedReadOnlyFolder(probe.path()).Held();
    }();
    return bPossible;
}

// The faults of a file that may not exist yet: the disk is full, or its
// folder is read-only where this process can have one.
inline std::vector<WriteFault> NewFileWriteFaults()
{
    std::vector<WriteFault> faults = {WriteFault::DiskFull};
    if (ReadOnlyFolderPossible()) faults.push_back(WriteFault::ReadOnlyFolder);
    return faults;
}
