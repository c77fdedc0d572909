#include "platform/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/SystemPath.h"

namespace {

// Bytes a save may write before it fails; negative when saves do not fail.
std::atomic<long long> g_failAfter{-1};
// The step of a save of several files that kills the process (0: none), and
// the steps taken since it was set.
std::atomic<int> g_killStep{0};
std::atomic<int> g_killDiskStep{0};
std::atomic<int> g_diskStepsTaken{0};
std::atomic<int> g_stepsTaken{0};

// The list a test records the disk steps in; null when none does.
std::mutex g_recordLock;
std::vector<platform_testing::DiskStep>* g_pRecord = nullptr;
std::atomic<bool> g_bRecording{false};
// Syncs noted but not made (a test that works out power cuts from the notes).
std::atomic<bool> g_bSkipSyncs{false};

// fsync, unless a test has the syncs only noted.
int SyncFd(int fd) { return g_bSkipSyncs.load(std::memory_order_relaxed) ? 0 : fsync(fd); }

using platform_testing::DiskStep;
using platform_testing::NoteDiskStep;

// unlink and rename, noted for a test that records the disk steps.
int RemoveEntry(const std::string& path)
{
    const int r = unlink(path.c_str());
    if (r == 0) NoteDiskStep(DiskStep::Unlink, path);
    return r;
}

int RenameEntry(const std::string& from, const std::string& to)
{
    const int r = rename(from.c_str(), to.c_str());
    if (r == 0) NoteDiskStep(DiskStep::Rename, from, to);
    return r;
}

void SaveStepTaken()
{
    const int nKill = g_killStep.load();
    if (nKill > 0 && g_stepsTaken.fetch_add(1) + 1 == nKill) raise(SIGKILL);
}

bool WriteAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Writes the bytes of a save to the new file at path, stopping where the
// test hook says the disk is full.
bool WriteSaveBytes(int fd, const std::string& path, std::string_view bytes)
{
    long long limit = g_failAfter.load();
    if (limit >= 0 && static_cast<long long>(bytes.size()) > limit) {
        if (WriteAll(fd, bytes.data(), static_cast<size_t>(limit)))
            NoteDiskStep(DiskStep::Write, path, std::string(), 0, bytes.substr(0, static_cast<size_t>(limit)));
        errno = ENOSPC;
        return false;
    }
    if (!WriteAll(fd, bytes.data(), bytes.size())) return false;
    NoteDiskStep(DiskStep::Write, path, std::string(), 0, bytes);
    return true;
}

std::string FolderOf(const std::string& real)
{
    size_t slash = real.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : real.substr(0, slash);
}

// Tries of a fresh temporary name before giving up.
constexpr int kTempNameTries = 100;

// The tail of a temporary file's name, ".<pid>.<n>.<8 hex>.tmp": the process
// id lets a later start tell a file of a run now gone.
std::string TempSuffix()
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 rng{std::random_device{}()};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%d.%u.%08x.tmp", static_cast<int>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned>(rng()));
    return suffix;
}

// Opens a new temporary file beside the target; -1 when that fails.
int OpenTempBeside(const std::string& real, std::string& tempPath)
{
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        tempPath = real + TempSuffix();
        int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            NoteDiskStep(DiskStep::Create, tempPath);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The process id in a save's temporary name "<target>.<pid>.<n>.<8 hex>.tmp";
// -1 when the name is not of that form.
long SaveFileOwner(std::string_view name)
{
    constexpr std::string_view kTail = ".tmp";
    if (name.size() <= kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return -1;
    name.remove_suffix(kTail.size());
    auto field = [&name](size_t nMin, size_t nMax, bool bHex, std::string_view& out) {
        const size_t dot = name.rfind('.');
        if (dot == std::string_view::npos) return false;
        out = name.substr(dot + 1);
        name = name.substr(0, dot);
        if (out.size() < nMin || out.size() > nMax) return false;
        for (char c : out)
            if (!(c >= '0' && c <= '9') && !(bHex && ((c >= 'a' && c <= 'f'))))
                return false;
        return true;
    };
    std::string_view hex, counter, pid;
    if (!field(8, 8, true, hex) || !field(1, 10, false, counter) || !field(1, 10, false, pid) || name.empty())
        return -1;
    return std::strtol(std::string(pid).c_str(), nullptr, 10);
}

}  // namespace

namespace {

// Removes the stale save files of one real folder; with nDepthLeft > 0 also
// of the folders below it. Links are not followed, and hidden folders are
// nobody's saves.
int RemoveStaleIn(const std::string& folder, int nDepthLeft, long nSelf, time_t now, const std::atomic<int>* pnAbort)
{
    if (pnAbort && pnAbort->load()) return 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int nRemoved = 0;
    std::vector<std::string> below;
    while (dirent* entry = readdir(dir)) {
        const char* pszName = entry->d_name;
        if (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            const std::string path = folder + "/" + pszName;
            if (entry->d_type == DT_DIR || (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
                if (nDepthLeft > 0 && pszName[0] != '.') below.push_back(path);
                continue;
            }
        }
        const long nPid = SaveFileOwner(pszName);
        if (nPid <= 0 || nPid == nSelf) continue;
        const std::string path = folder + "/" + pszName;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool bOwnerRuns = nPid <= INT32_MAX && (kill(static_cast<pid_t>(nPid), 0) == 0 || errno == EPERM);
        // A process id is reused in time: a day-old save is nobody's.
        if (bOwnerRuns && now - st.st_mtime < 24 * 3600) continue;
        if (RemoveEntry(path) == 0) ++nRemoved;
    }
    closedir(dir);
    for (const std::string& path : below) nRemoved += RemoveStaleIn(path, nDepthLeft - 1, nSelf, now, pnAbort);
    return nRemoved;
}

}  // namespace

int RemoveStaleSaveFiles(const CString& sysFolder, int nDepth, const std::atomic<int>* pnAbort)
{
    return RemoveStaleIn(ToRealPath(sysFolder), nDepth, static_cast<long>(getpid()), time(nullptr), pnAbort);
}

CString DamagedCopyName(const char* pszBase, const char* pszExt, int n)
{
    CString strName;
    if (n == 1)
        strName.Format("%s%s", pszBase, pszExt);
    else
        strName.Format("%s%d%s", pszBase, n, pszExt);
    return strName;
}

CString KeepDamagedCopy(const CString& sysFolder, const char* pszBase, const char* pszExt, std::string_view bytes)
{
    for (int n = 1; n <= kDamagedCopies; ++n) {
        const CString strName = DamagedCopyName(pszBase, pszExt, n);
        const CString strPath = sysFolder + strName;
        std::string held;
        if (ReadWholeFile(strPath, held)) {
            if (held == bytes) return strName;  // kept by an earlier start
            continue;
        }
        // A name that is there but cannot be read is not ours to replace.
        if (PathExists(strPath)) continue;
        return SaveFileAtomically(strPath, bytes) ? strName : CString();
    }
    return CString();
}

CFile::~CFile() { Close(); }

BOOL CFile::Open(const CString& sysPath, UINT nOpenFlags)
{
    Close();
    int flags = O_CLOEXEC;
    if (nOpenFlags & modeReadWrite) flags |= O_RDWR;
    else if (nOpenFlags & modeWrite) flags |= O_WRONLY;
    else flags |= O_RDONLY;
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    if (nOpenFlags & modeNoFollow) flags |= O_NOFOLLOW | O_NONBLOCK;
    if (nOpenFlags & modeNonBlocking) flags |= O_NONBLOCK;
    std::string real = ToRealPath(sysPath);
    struct stat before;
    const bool bNew = (flags & O_CREAT) && platform_testing::RecordingDiskSteps() && lstat(real.c_str(), &before) != 0;
    int fd;
    do {
        fd = open(real.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FALSE;
    if (bNew) NoteDiskStep(DiskStep::Create, real);
    else if (flags & O_TRUNC) NoteDiskStep(DiskStep::Truncate, real);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || ((nOpenFlags & modeNoFollow) && !S_ISREG(st.st_mode))) {
        close(fd);
        return FALSE;
    }
    m_fd = fd;
    m_strPath = sysPath;
    return TRUE;
}

BOOL CFile::CreateNew(const CString& sysPath)
{
    Close();
    const std::string real = ToRealPath(sysPath);
    int fd;
    do {
        fd = open(real.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FALSE;
    NoteDiskStep(DiskStep::Create, real);
    m_fd = fd;
    m_strPath = sysPath;
    return TRUE;
}

BOOL OpenFreshFile(CFile& file, const CString& sysPath)
{
    RemoveEntry(ToRealPath(sysPath));
    return file.CreateNew(sysPath);
}

BOOL OpenTempFileBeside(CFile& file, const CString& strTarget, CString& strTemp)
{
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        strTemp = strTarget + TempSuffix().c_str();
        if (file.CreateNew(strTemp)) return TRUE;
        if (errno != EEXIST) break;
    }
    strTemp.Empty();
    return FALSE;
}

BOOL MoveToTempBeside(const CString& sysPath, CString& strTemp)
{
    const std::string real = ToRealPath(sysPath);
    struct stat st;
    if (lstat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        const std::string suffix = TempSuffix();
        // Never over a file that has the name already.
        if (renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, (real + suffix).c_str(), RENAME_NOREPLACE) == 0) {
            NoteDiskStep(DiskStep::Rename, real, real + suffix);
            strTemp = sysPath + suffix.c_str();
            return TRUE;
        }
        if (errno != EEXIST) break;
    }
    return FALSE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0 || !lpBuf) return 0;
    char* p = static_cast<char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        ssize_t r = read(m_fd, p + done, nCount - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        done += static_cast<UINT>(r);
    }
    return done;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_fd < 0) return FALSE;
    if (nCount == 0) return TRUE;
    if (!lpBuf) return FALSE;
    const off_t at = platform_testing::RecordingDiskSteps() ? lseek(m_fd, 0, SEEK_CUR) : 0;
    if (!WriteAll(m_fd, static_cast<const char*>(lpBuf), nCount)) return FALSE;
    if (platform_testing::RecordingDiskSteps())
        NoteDiskStep(DiskStep::Write, ToRealPath(m_strPath), std::string(), at,
                     std::string_view(static_cast<const char*>(lpBuf), nCount));
    return TRUE;
}

LONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0) return -1;
    int whence = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    if (whence < 0) return -1;
    off_t r = lseek(m_fd, static_cast<off_t>(lOff), whence);
    return r < 0 ? -1 : static_cast<LONGLONG>(r);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    return GetStatus(st) ? static_cast<ULONGLONG>(st.st_size) : 0;
}

BOOL CFile::GetStatus(struct stat& st) const
{
    return m_fd >= 0 && fstat(m_fd, &st) == 0;
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0) return 0;
    off_t r = lseek(m_fd, 0, SEEK_CUR);
    return r < 0 ? 0 : static_cast<ULONGLONG>(r);
}

BOOL CFile::SetLength(ULONGLONG nNewLen)
{
    if (m_fd < 0) return FALSE;
    if (ftruncate(m_fd, static_cast<off_t>(nNewLen)) != 0) return FALSE;
    if (platform_testing::RecordingDiskSteps())
        NoteDiskStep(DiskStep::Truncate, ToRealPath(m_strPath), std::string(), static_cast<long long>(nNewLen));
    return TRUE;
}

BOOL CFile::Flush()
{
    if (m_fd < 0) return FALSE;
    if (SyncFd(m_fd) != 0) return FALSE;
    if (platform_testing::RecordingDiskSteps()) NoteDiskStep(DiskStep::SyncFile, ToRealPath(m_strPath));
    return TRUE;
}

void CFile::Close()
{
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_strPath.Empty();
}

namespace {

// Reads the open file to its end, or FALSE (out empty) once it holds more
// than nMaxBytes. Read to the end rather than to the length seen at open:
// the file may grow.
BOOL ReadOpenFile(CFile& f, std::string& out, struct stat* pStatus, ULONGLONG nMaxBytes)
{
    struct stat st;
    if (!f.GetStatus(st)) return FALSE;
    if (pStatus) *pStatus = st;
    const ULONGLONG nSize = st.st_size > 0 ? static_cast<ULONGLONG>(st.st_size) : 0;
    if (nSize > nMaxBytes) return FALSE;
    out.reserve(static_cast<size_t>(nSize));
    char buf[65536];
    for (;;) {
        UINT n = f.Read(buf, sizeof buf);
        if (n == 0) break;
        if (out.size() + n > nMaxBytes) {
            std::string().swap(out);
            return FALSE;
        }
        out.append(buf, n);
    }
    return TRUE;
}

}  // namespace

BOOL ReadWholeFile(const CString& sysPath, std::string& out, struct stat* pStatus)
{
    out.clear();
    CFile f;
    if (!f.Open(sysPath, CFile::modeRead)) return FALSE;
    return ReadOpenFile(f, out, pStatus, ~0ULL);
}

BOOL ReadPlainFile(const CString& sysPath, std::string& out, ULONGLONG nMaxBytes, struct stat* pStatus)
{
    out.clear();
    CFile f;
    // Opened without waiting: a FIFO at the name would hold the open until
    // something writes to it.
    if (!f.Open(sysPath, CFile::modeRead | CFile::modeNonBlocking)) return FALSE;
    struct stat st;
    if (!f.GetStatus(st) || !S_ISREG(st.st_mode)) return FALSE;
    return ReadOpenFile(f, out, pStatus, nMaxBytes);
}

namespace {

// Writes the bytes to a new temporary file beside the target (tempPath),
// flushed to the disk when bDurable; bOld tells whether a plain file stands
// at the target. On failure nothing is left beside it.
bool WriteReplacement(const std::string& real, std::string_view bytes, bool bDurable, std::string& tempPath, bool& bOld)
{
    // A file the user made read-only is not written, whoever runs the
    // program: renaming over it would replace it all the same.
    struct stat old;
    bOld = stat(real.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (bOld && ((old.st_mode & 0222) == 0 || access(real.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    int fd = OpenTempBeside(real, tempPath);
    if (fd < 0) return false;

    // A replaced file keeps its permissions.
    if (bOld) fchmod(fd, old.st_mode & 07777);

    bool ok = WriteSaveBytes(fd, tempPath, bytes);
    if (ok && bDurable) {
        ok = SyncFd(fd) == 0;
        if (ok) NoteDiskStep(DiskStep::SyncFile, tempPath);
    }
    ok = (close(fd) == 0) && ok;
    if (!ok) RemoveEntry(tempPath);
    return ok;
}

void SyncFolder(const std::string& folder) { SyncFolderEntries(folder); }

// Writes the bytes beside the file and renames them over it, flushed to the
// disk first (and the rename after) when bDurable.
BOOL ReplaceFile(const CString& sysPath, std::string_view bytes, bool bDurable)
{
    std::string real = ToRealPath(sysPath);
    std::string temp;
    bool bOld = false;
    if (!WriteReplacement(real, bytes, bDurable, temp, bOld)) return FALSE;
    if (RenameEntry(temp, real) != 0) {
        RemoveEntry(temp);
        return FALSE;
    }
    if (bDurable) SyncFolder(FolderOf(real));
    return TRUE;
}

// Keeps the file's bytes under a temporary name beside it (backupPath): a
// second link to it where the file system has them, else a flushed copy.
bool KeepOldBeside(const std::string& real, std::string& backupPath)
{
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        backupPath = real + TempSuffix();
        if (link(real.c_str(), backupPath.c_str()) == 0) {
            NoteDiskStep(DiskStep::Link, real, backupPath);
            return true;
        }
        if (errno != EEXIST) break;
    }
    std::string bytes;
    if (!ReadWholeFile(FromRealPath(real), bytes)) return false;
    bool bOld = false;
    return WriteReplacement(real, bytes, true, backupPath, bOld);
}

}  // namespace

namespace {

// The journal: a tag, the number of files, each file's system path and bytes
// (lengths before them, little-endian), and a check of all that before it.
constexpr char kJournalTag[8] = {'T', 'V', 'S', 'A', 'V', 'E', '1', 0};
constexpr uint32_t kJournalMaxFiles = 64;
constexpr uint32_t kJournalMaxPath = 1024;

uint64_t JournalCheck(std::string_view bytes)
{
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void PutLE(std::string& out, uint64_t v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Reads nBytes little-endian at pos when they are there.
bool GetLE(std::string_view bytes, size_t& pos, int nBytes, uint64_t& v)
{
    if (bytes.size() - pos < static_cast<size_t>(nBytes)) return false;
    v = 0;
    for (int i = 0; i < nBytes; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    pos += static_cast<size_t>(nBytes);
    return true;
}

}  // namespace

std::string MakeSaveJournal(const std::vector<FileToSave>& files)
{
    std::string out(kJournalTag, sizeof kJournalTag);
    PutLE(out, files.size(), 4);
    for (const FileToSave& f : files) {
        PutLE(out, static_cast<uint64_t>(f.strPath.GetLength()), 4);
        out.append(f.strPath.GetString(), static_cast<size_t>(f.strPath.GetLength()));
        PutLE(out, f.bytes.size(), 8);
        out.append(f.bytes.data(), f.bytes.size());
    }
    PutLE(out, JournalCheck(out), 8);
    return out;
}

BOOL ParseSaveJournal(std::string_view bytes, std::vector<FileToSave>& files)
{
    files.clear();
    if (bytes.size() < sizeof kJournalTag + 4 + 8 || bytes.substr(0, sizeof kJournalTag) !=
                                                          std::string_view(kJournalTag, sizeof kJournalTag))
        return FALSE;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    size_t pos = body.size();
    uint64_t nCheck = 0;
    if (!GetLE(bytes, pos, 8, nCheck) || nCheck != JournalCheck(body)) return FALSE;
    pos = sizeof kJournalTag;
    uint64_t nFiles = 0;
    if (!GetLE(body, pos, 4, nFiles) || nFiles > kJournalMaxFiles) return FALSE;
    for (uint64_t i = 0; i < nFiles; ++i) {
        uint64_t nPath = 0;
        uint64_t nBytes = 0;
        if (!GetLE(body, pos, 4, nPath) || nPath == 0 || nPath > kJournalMaxPath || body.size() - pos < nPath) {
            files.clear();
            return FALSE;
        }
        const std::string_view path = body.substr(pos, nPath);
        pos += nPath;
        if (path.find('\0') != std::string_view::npos || !GetLE(body, pos, 8, nBytes) || body.size() - pos < nBytes) {
            files.clear();
            return FALSE;
        }
        files.push_back({CString(path), body.substr(pos, nBytes)});
        pos += nBytes;
    }
    if (pos != body.size()) {
        files.clear();
        return FALSE;
    }
    return TRUE;
}

namespace {

// Moves a journal that cannot be read as one to the first free name of the
// damaged copies beside it ("TVcqSave.jnl" -> "TVcqSaveBad.jnl", ...), never
// over another file. The name it was given; empty when none could be.
CString SetJournalAside(const CString& strJournal)
{
    const int nSlash = strJournal.ReverseFind('\\');
    const CString strFolder = strJournal.Left(nSlash + 1);
    const CString strName = strJournal.Mid(nSlash + 1);
    const int nDot = strName.ReverseFind('.');
    const CString strBase = (nDot < 0 ? strName : strName.Left(nDot)) + "Bad";
    const CString strExt = nDot < 0 ? CString() : strName.Mid(nDot);
    const std::string real = ToRealPath(strJournal);
    for (int n = 1; n <= kDamagedCopies; ++n) {
        const CString strAside = DamagedCopyName(strBase, strExt, n);
        const std::string aside = ToRealPath(strFolder + strAside);
        if (renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            NoteDiskStep(DiskStep::Rename, real, aside);
            SyncFolder(FolderOf(real));
            return strAside;
        }
        if (errno != EEXIST) break;
    }
    return CString();
}

}  // namespace

ULONGLONG SaneJournalLength(ULONGLONG nFilesBytes)
{
    // Room for a first save beside files that are small or not there yet.
    constexpr ULONGLONG kRoom = 16ULL << 20;
    constexpr ULONGLONG kTimes = 4;
    const ULONGLONG nLimit = (~0ULL - kRoom) / kTimes;
    return (nFilesBytes > nLimit ? nLimit : nFilesBytes) * kTimes + kRoom;
}

namespace {

// FinishFilesSave for a journal whose files are those `bOurs` accepts.
template <class Accept>
BOOL FinishJournal(const CString& strJournal, const Accept& bOurs, ULONGLONG nMaxBytes, SaveJournalFinish& result)
{
    result = SaveJournalFinish();
    const std::string journal = ToRealPath(strJournal);
    struct stat st;
    if (lstat(journal.c_str(), &st) != 0) return TRUE;
    // Only a plain file of a length a save of these files can have is read:
    // anything else (a FIFO, a file of a terabyte) is no save's and stays
    // beside, unread.
    std::string bytes;
    if (!S_ISREG(st.st_mode) || static_cast<ULONGLONG>(st.st_size) > nMaxBytes ||
        !ReadPlainFile(strJournal, bytes, nMaxBytes)) {
        result.nState = SaveJournalState::SetAside;
        result.strAside = SetJournalAside(strJournal);
        return TRUE;
    }
    std::vector<FileToSave> files;
    bool bValid = ParseSaveJournal(bytes, files) != FALSE;
    for (const FileToSave& f : files)
        if (!bOurs(f.strPath)) bValid = false;
    if (bValid) {
        for (const FileToSave& f : files) {
            if (!SaveFileAtomically(f.strPath, f.bytes)) {
                // The journal stays until every file of its save has landed.
                result.nState = SaveJournalState::Unfinished;
                result.strFailed = f.strPath;
                result.journal = std::move(bytes);
                return FALSE;
            }
            SaveStepTaken();
        }
    }
    RemoveEntry(journal);
    SyncFolder(FolderOf(journal));
    SaveStepTaken();
    result.nState = bValid ? SaveJournalState::Finished : SaveJournalState::Dropped;
    return TRUE;
}

}  // namespace

BOOL SaveFilesAtomically(const std::vector<FileToSave>& files, const CString& strJournal)
{
    // One save of several files at a time: each journal is its save's alone.
    static std::mutex saveLock;
    std::lock_guard<std::mutex> lock(saveLock);
    // A journal left by an earlier save is finished before this one writes
    // its own over it; one that cannot be is kept, and so this save fails.
    // Its files lie beside it, as this save's do; the earlier save may have
    // held one this one does not.
    const std::string folder = FolderOf(ToRealPath(strJournal));
    const auto Beside = [&folder, &files](const CString& strPath) {
        return FolderOf(ToRealPath(strPath)) == folder ||
               std::any_of(files.begin(), files.end(), [&strPath](const FileToSave& f) { return f.strPath == strPath; });
    };
    ULONGLONG nBytes = 0;
    for (const FileToSave& f : files) nBytes += f.bytes.size();
    SaveJournalFinish pending;
    if (!FinishJournal(strJournal, Beside, SaneJournalLength(nBytes), pending)) return FALSE;
    struct Step
    {
        std::string real;
        std::string temp;
        std::string backup;  // the old file's second name; empty when there was none
    };
    std::vector<Step> steps(files.size());
    // Every new file written and flushed, every old one kept, before any
    // target changes.
    bool ok = true;
    for (size_t i = 0; ok && i < files.size(); ++i) {
        Step& s = steps[i];
        s.real = ToRealPath(files[i].strPath);
        bool bOld = false;
        ok = WriteReplacement(s.real, files[i].bytes, true, s.temp, bOld);
        SaveStepTaken();
        if (ok && bOld && !KeepOldBeside(s.real, s.backup)) {
            s.backup.clear();
            ok = false;
        }
        SaveStepTaken();
    }
    // From the journal on, the save is made: a kill from here leaves the
    // next start to finish it.
    const std::string journal = ToRealPath(strJournal);
    bool bJournal = false;
    if (ok) {
        // On the disk, bytes and name, before any target changes: after a
        // power cut the renames below may have landed in any number, and
        // only the journal tells the next start how to make them whole.
        std::string temp;
        bool bOld = false;
        ok = WriteReplacement(journal, MakeSaveJournal(files), true, temp, bOld);
        if (ok && RenameEntry(temp, journal) != 0) {
            RemoveEntry(temp);
            ok = false;
        }
        if (ok) SyncFolder(FolderOf(journal));
        bJournal = ok;
        SaveStepTaken();
    }
    size_t nRenamed = 0;
    while (ok && nRenamed < steps.size()) {
        if (RenameEntry(steps[nRenamed].temp, steps[nRenamed].real) != 0) ok = false;
        else ++nRenamed;
        SaveStepTaken();
    }
    if (!ok) {
        // The targets renamed already get their old files back.
        for (size_t i = 0; i < nRenamed; ++i) {
            if (!steps[i].backup.empty()) RenameEntry(steps[i].backup, steps[i].real);
            else RemoveEntry(steps[i].real);
        }
    }
    std::vector<std::string> folders;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i >= nRenamed && !steps[i].temp.empty()) RemoveEntry(steps[i].temp);
        const std::string folder = FolderOf(steps[i].real);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // The renames (or the old files put back) on the disk before the journal
    // goes.
    for (const std::string& folder : folders) SyncFolder(folder);
    SaveStepTaken();
    // A journal that a crash brings back after a save that landed only
    // writes the same bytes again; after one that was undone it would
    // bring the save back, so its removal goes to the disk.
    if (bJournal) {
        RemoveEntry(journal);
        if (!ok) SyncFolder(FolderOf(journal));
        SaveStepTaken();
    }
    for (Step& s : steps)
        if (!s.backup.empty()) RemoveEntry(s.backup);
    SaveStepTaken();
    return ok ? TRUE : FALSE;
}

BOOL FinishFilesSave(const CString& strJournal, const std::vector<CString>& strPaths, ULONGLONG nMaxBytes,
                     SaveJournalFinish* pResult)
{
    SaveJournalFinish ignored;
    const auto Named = [&strPaths](const CString& strPath) {
        return std::find(strPaths.begin(), strPaths.end(), strPath) != strPaths.end();
    };
    return FinishJournal(strJournal, Named, nMaxBytes, pResult ? *pResult : ignored);
}

BOOL SaveFileAtomically(const CString& sysPath, std::string_view bytes)
{
    return ReplaceFile(sysPath, bytes, true);
}

BOOL ReplaceFileUnflushed(const CString& sysPath, std::string_view bytes)
{
    return ReplaceFile(sysPath, bytes, false);
}

void SyncFolderEntries(const std::string& realFolder)
{
    int dfd = open(realFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (SyncFd(dfd) == 0) NoteDiskStep(DiskStep::SyncFolder, realFolder);
        close(dfd);
    }
}

void SyncFileSystemOf(const std::string& realPath)
{
    int fd = open(realPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (g_bSkipSyncs.load(std::memory_order_relaxed) || syncfs(fd) == 0) NoteDiskStep(DiskStep::SyncAll, realPath);
    close(fd);
}

namespace platform_testing {

void RecordDiskSteps(std::vector<DiskStep>* pSteps)
{
    std::lock_guard lock(g_recordLock);
    g_pRecord = pSteps;
    g_bRecording.store(pSteps != nullptr);
}

void StopRecordingDiskSteps() { RecordDiskSteps(nullptr); }

bool RecordingDiskSteps() { return g_bRecording.load(std::memory_order_relaxed); }

void NoteSyncsOnly(bool bOn) { g_bSkipSyncs.store(bOn); }

void NoteDiskStep(DiskStep::Kind kind, const std::string& path, const std::string& to, long long nAt,
                  std::string_view bytes)
{
    const int nKill = g_killDiskStep.load(std::memory_order_relaxed);
    if (nKill > 0 && g_diskStepsTaken.fetch_add(1) + 1 == nKill) raise(SIGKILL);
    if (!RecordingDiskSteps()) return;
    std::lock_guard lock(g_recordLock);
    if (g_pRecord) g_pRecord->push_back({kind, path, to, nAt, std::string(bytes)});
}

void FailWritesAfter(long long nBytes) { g_failAfter.store(nBytes < 0 ? 0 : nBytes); }

void ClearWriteFailure() { g_failAfter.store(-1); }

void KillAtSaveStep(int nStep)
{
    g_stepsTaken.store(0);
    g_killStep.store(nStep);
}

void ClearKillAtSaveStep() { g_killStep.store(0); }

void KillAtDiskStep(int nStep)
{
    g_diskStepsTaken.store(0);
    g_killDiskStep.store(nStep);
}

}  // namespace platform_testing
