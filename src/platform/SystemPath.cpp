#include "platform/SystemPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/File.h"
#include "platform/Gbk.h"
#include "platform/UnzipFile.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Length of the character starting at s[i]: 2 for a GBK lead byte followed by
// another byte, else 1. A backslash can be the trail byte of a GBK character.
size_t CharLen(std::string_view s, size_t i)
{
    return (IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// The components of a GBK system path, split at backslashes and slashes that
// are characters of their own.
std::vector<std::string> SplitComponents(std::string_view path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < path.size();) {
        size_t n = CharLen(path, i);
        if (n == 1 && IsSeparator(path[i])) {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.append(path.substr(i, n));
        }
        i += n;
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// Index just past the last separator, 0 when there is none.
size_t FolderPartLength(std::string_view path)
{
    size_t end = 0;
    for (size_t i = 0; i < path.size();) {
        size_t n = CharLen(path, i);
        if (n == 1 && IsSeparator(path[i])) end = i + 1;
        i += n;
    }
    return end;
}

bool EndsWithSeparator(std::string_view path) { return !path.empty() && FolderPartLength(path) == path.size(); }

bool EqualNoCaseAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool IsAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Most names are ASCII; they are the same in both encodings.
std::string NameToUtf8(const std::string& gbk) { return IsAscii(gbk) ? gbk : GbkToUtf8(std::string_view(gbk)); }
std::string NameToGbk(std::string_view utf8) { return IsAscii(utf8) ? std::string(utf8) : Utf8ToGbk(utf8); }

std::string CurrentDirectory()
{
    std::string buf(4096, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    buf.resize(buf.find('\0'));
    return buf;
}

struct AppFolderState
{
    std::mutex m;
    CString folder;
};

CString WithTrailingBackslash(CString folder)
{
    if (!EndsWithSeparator(folder.str())) folder += '\\';
    return folder;
}

AppFolderState& AppFolder()
{
    static AppFolderState* state = [] {
        auto* s = new AppFolderState;
        s->folder = WithTrailingBackslash(FromRealPath(CurrentDirectory()));
        return s;
    }();
    return *state;
}

// The application folder is taken from the current directory as the program
// starts, before anything can change it.
[[maybe_unused]] const bool g_appFolderTaken = (AppFolder(), true);

// Serialises folder creation so that two threads asking for "Data" and "data"
// at once still end with one folder.
std::mutex g_mkdirMutex;

// mkdir, the new folder's entry then made durable in its parent: a file
// saved into it and synced there would otherwise go with the folder at a
// power cut.
int MakeFolderDurably(const std::string& real)
{
    if (mkdir(real.c_str(), 0777) != 0) return -1;
    platform_testing::NoteDiskStep(platform_testing::DiskStep::MakeFolder, real);
    const size_t slash = real.rfind('/');
    SyncFolderEntries(slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash));
    return 0;
}

enum class EntryKind { None, File, Folder, Other };

EntryKind KindOf(const std::string& real)
{
    struct stat st;
    if (stat(real.c_str(), &st) != 0) return EntryKind::None;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

// The entry of a folder whose name matches `name` without regard to ASCII
// case; the smallest such name when several differ only in case.
bool FindEntryNoCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* e = readdir(dir)) {
        std::string_view entry(e->d_name);
        if (EqualNoCaseAscii(entry, name) && (!any || entry < found)) {
            found.assign(entry);
            any = true;
        }
    }
    closedir(dir);
    return any;
}

std::string FoldAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

// Listings of folders, kept while the folder stays as it was listed (same
// file, same modification time): a walk that meets a missing name asks the
// folder's listing, not the disk, and a thousand missing files in one folder
// cost one listing. A listing taken within a few clock ticks after the
// folder's last change is not trusted, since a change in the same tick would
// leave the time as it is.
struct FolderListing
{
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> byFolded;  // the smallest name of each case-folded one
};

constexpr size_t kMaxListings = 512;
constexpr long long kRacyNs = 50'000'000;  // 50 ms, well above the file system's clock tick

// (Reached from other files' start-up code too: made on first use.)
struct FolderListings
{
    std::mutex mutex;
    std::unordered_map<std::string, FolderListing> byFolder;
    // Folders found under another case than a caller spells them: spelled
    // path -> real path. Such a spelling does not exist itself (the program
    // keeps one folder per name), so the real folder answers for it while it
    // is there.
    std::unordered_map<std::string, std::string> realFolders;
};

FolderListings& Listings()
{
    static FolderListings* listings = new FolderListings;
    return *listings;
}

long long Ns(const timespec& t) { return t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

bool SameFolderState(const FolderListing& l, const struct stat& st)
{
    return l.dev == st.st_dev && l.ino == st.st_ino && Ns(l.mtime) == Ns(st.st_mtim);
}

// Looks `name` up in the listing of `folder`, whose stat the caller just
// took: the name as spelled when it is there, else the smallest that differs
// only in case.
bool FindEntryInListing(const std::string& folder, const struct stat& st, const std::string& name, std::string& found)
{
    auto lookup = [&](const FolderListing& l) {
        if (l.names.count(name)) {
            found = name;
            return true;
        }
        auto it = l.byFolded.find(FoldAscii(name));
        if (it == l.byFolded.end()) return false;
        found = it->second;
        return true;
    };
    FolderListings& kept = Listings();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        auto it = kept.byFolder.find(folder);
        if (it != kept.byFolder.end() && SameFolderState(it->second, st)) return lookup(it->second);
    }
    timespec listedAt{};
    clock_gettime(CLOCK_REALTIME, &listedAt);
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    FolderListing l;
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    while (dirent* e = readdir(dir)) {
        std::string entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        auto [it, inserted] = l.byFolded.emplace(FoldAscii(entry), entry);
        if (!inserted && entry < it->second) it->second = entry;
        l.names.insert(std::move(entry));
    }
    closedir(dir);
    const bool bFound = lookup(l);
    if (Ns(listedAt) - Ns(st.st_mtim) > kRacyNs) {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.byFolder.size() >= kMaxListings) kept.byFolder.clear();
        kept.byFolder[folder] = std::move(l);
    }
    return bFound;
}

// The real folder found before for a spelling (see FolderListings), with its
// stat; false when none was found or it is no longer a folder.
bool FindRealFolder(const std::string& spelled, std::string& real, struct stat& st)
{
    FolderListings& kept = Listings();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        auto it = kept.realFolders.find(spelled);
        if (it == kept.realFolders.end()) return false;
        real = it->second;
    }
    if (stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.realFolders.erase(spelled);
    return false;
}

void KeepRealFolder(const std::string& spelled, const std::string& real)
{
    if (spelled == real) return;
    FolderListings& kept = Listings();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.realFolders.size() >= kMaxListings) kept.realFolders.clear();
    kept.realFolders[spelled] = real;
}

// Length of the path of the first n names.
size_t JoinedLength(const std::vector<std::string>& names, size_t n)
{
    size_t nLength = 0;
    for (size_t i = 0; i < n; ++i) nLength += 1 + names[i].size();
    return nLength;
}

std::string JoinNames(const std::vector<std::string>& names, size_t n)
{
    std::string path;
    path.reserve(JoinedLength(names, n));
    for (size_t i = 0; i < n; ++i) {
        path += '/';
        path += names[i];
    }
    return path;
}

// The real path of existing components (names already without "." and
// ".."): the path as spelled when it exists (one stat settles most paths);
// else from the deepest folder that exists as spelled, each further name
// looked up in its folder's listing. Names from the first one missing on
// keep the caller's spelling; *pExists tells whether the whole path exists.
bool ResolveExisting(const std::vector<std::string>& names, std::string& real, bool* pExists)
{
    real = JoinNames(names, names.size());
    struct stat st;
    if (stat(real.c_str(), &st) == 0) {
        if (pExists) *pExists = true;
        return true;
    }
    // Each shorter spelling is a front part of the whole one.
    const std::string whole = real;
    size_t k = names.size() - 1;  // names[0..k) form the folder that exists
    std::string folder;
    for (;; --k) {
        const std::string spelled = whole.substr(0, JoinedLength(names, k));
        if (FindRealFolder(spelled, folder, st)) break;
        folder = spelled;
        if (stat(folder.empty() ? "/" : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) break;
        if (k == 0) {
            if (pExists) *pExists = false;
            return true;  // (the root always exists)
        }
    }
    for (size_t i = k; i < names.size(); ++i) {
        std::string other;
        if (!FindEntryInListing(folder, st, names[i], other)) {
            for (size_t j = i; j < names.size(); ++j) folder += "/" + names[j];
            real = std::move(folder);
            if (pExists) *pExists = false;
            return true;
        }
        folder += "/" + other;
        if (i + 1 < names.size()) {
            if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                for (size_t j = i + 1; j < names.size(); ++j) folder += "/" + names[j];
                real = std::move(folder);
                if (pExists) *pExists = false;
                return true;
            }
            KeepRealFolder(whole.substr(0, JoinedLength(names, i + 1)), folder);
        }
    }
    real = std::move(folder);
    if (pExists) *pExists = true;
    return true;
}

// Walks the components of an absolute system path, matching each against
// what exists; with bCreate, missing folders are made along the way (all
// components are folders then).
bool Resolve(const CString& sysPath, bool bCreate, std::string& real, bool* pExists = nullptr)
{
    CString abs = ToAbsoluteSystemPath(sysPath);
    std::vector<std::string> comps = SplitComponents(abs.str());
    // Lexical "." and ".." first so the walk only sees real names.
    std::vector<std::string> names;
    for (auto& c : comps) {
        if (c == ".") continue;
        if (c == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(NameToUtf8(c));
    }

    real.clear();
    if (names.empty()) {
        real = "/";
        if (pExists) *pExists = true;
        return !bCreate || KindOf(real) == EntryKind::Folder;
    }
    if (!bCreate) return ResolveExisting(names, real, pExists);

    // Missing folders are made along the way (all components are folders).
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        std::string candidate = real + "/" + name;
        EntryKind kind = KindOf(candidate);
        if (kind == EntryKind::None) {
            std::string other;
            if (FindEntryNoCase(real, name, other)) {
                candidate = real + "/" + other;
                kind = KindOf(candidate);
            }
        }
        if (kind == EntryKind::None) {
            if (MakeFolderDurably(candidate) != 0 && errno != EEXIST) return false;
            kind = KindOf(candidate);
            if (kind != EntryKind::Folder) return false;
        } else if (kind != EntryKind::Folder) {
            return false;
        }
        real = std::move(candidate);
    }
    if (pExists) *pExists = true;
    return true;
}

}  // namespace

CString GetAppFolder()
{
    AppFolderState& s = AppFolder();
    std::lock_guard<std::mutex> lock(s.m);
    return s.folder;
}

void SetAppFolder(const CString& folder)
{
    CString f = folder;
    if (f.IsEmpty()) f = FromRealPath(CurrentDirectory());
    else if (!IsAbsoluteSystemPath(f)) f = WithTrailingBackslash(FromRealPath(CurrentDirectory())) + f;
    f.Replace('/', '\\');
    AppFolderState& s = AppFolder();
    std::lock_guard<std::mutex> lock(s.m);
    s.folder = WithTrailingBackslash(f);
}

BOOL IsAbsoluteSystemPath(const CString& sysPath)
{
    return !sysPath.IsEmpty() && IsSeparator(sysPath[0]);
}

CString ToAbsoluteSystemPath(const CString& sysPath)
{
    return IsAbsoluteSystemPath(sysPath) ? sysPath : GetAppFolder() + sysPath;
}

std::string ToRealPath(const CString& sysPath)
{
    std::string real;
    Resolve(sysPath, false, real);
    return real;
}

CString FromRealPath(const std::string& realPath)
{
    // '/' never occurs inside a GBK character, so a plain replace is safe.
    CString s(NameToGbk(realPath));
    s.Replace('/', '\\');
    return s;
}

BOOL MakeSureDirectoryPathExists(const CString& sysPath)
{
    size_t n = FolderPartLength(sysPath.str());
    if (n == 0) return TRUE;
    std::lock_guard<std::mutex> lock(g_mkdirMutex);
    std::string real;
    return Resolve(CString(sysPath.str().substr(0, n)), true, real);
}

BOOL CreateDirectory(const CString& sysPath)
{
    std::string real = ToRealPath(sysPath);
    std::lock_guard<std::mutex> lock(g_mkdirMutex);
    if (KindOf(real) == EntryKind::Folder) return TRUE;
    // Re-resolve under the lock: another thread may just have made it in
    // another case.
    real = ToRealPath(sysPath);
    if (MakeFolderDurably(real) == 0) return TRUE;
    return KindOf(real) == EntryKind::Folder;
}

BOOL RemoveDirectory(const CString& sysPath)
{
    return rmdir(ToRealPath(sysPath).c_str()) == 0;
}

BOOL FileExists(const CString& sysPath) { return KindOf(ToRealPath(sysPath)) == EntryKind::File; }

BOOL FolderExists(const CString& sysPath) { return KindOf(ToRealPath(sysPath)) == EntryKind::Folder; }

BOOL PathExists(const CString& sysPath)
{
    const EntryKind kind = KindOf(ToRealPath(sysPath));
    return kind == EntryKind::File || kind == EntryKind::Folder;
}

BOOL IsLink(const CString& sysPath)
{
    struct stat st;
    return lstat(ToRealPath(sysPath).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

BOOL HasLinkedFolder(const CString& sysPath, int nFrom)
{
    const std::string& s = sysPath.str();
    if (nFrom < 0) nFrom = 0;
    // Every folder from the first one after the trusted part down to the
    // file's own; the file itself is replaced or removed, never followed.
    for (size_t nEnd = s.find_first_of("\\/", static_cast<size_t>(nFrom)); nEnd != std::string::npos;
         nEnd = s.find_first_of("\\/", nEnd + 1)) {
        if (nEnd == 0 || s[nEnd - 1] == '\\' || s[nEnd - 1] == '/') continue;
        if (IsLink(CString(s.substr(0, nEnd)))) return TRUE;
    }
    return FALSE;
}

CString ConfinedPath(const CString& strBase, const char* pszFolder, const CString& strName)
{
    CString strFolder = pszFolder ? pszFolder : "";
    strFolder.TrimRight("\\/");
    const std::vector<CString> folder = SplitSafeRelativePath(strFolder);
    // A folder that is not a plain relative one takes nothing.
    if (folder.empty() && !strFolder.IsEmpty()) return CString();
    const std::vector<CString> parts = SplitSafeRelativePath(strName);
    if (parts.size() <= folder.size()) return CString();
    CString strPath = strBase;
    int nTrusted = strBase.GetLength();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i < folder.size() && !EqualNoCaseGbk(parts[i].str(), folder[i].str())) return CString();
        strPath += parts[i];
        if (i + 1 == parts.size()) break;
        strPath += "\\";
        if (i + 1 == folder.size()) nTrusted = strPath.GetLength();
    }
    return HasLinkedFolder(strPath, nTrusted) ? CString() : strPath;
}

LONGLONG GetFileSize(const CString& sysPath)
{
    struct stat st;
    if (stat(ToRealPath(sysPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

LONGLONG GetFileModifiedTime(const CString& sysPath)
{
    struct stat st;
    if (stat(ToRealPath(sysPath).c_str(), &st) != 0) return 0;
    return st.st_mtime;
}

BOOL DeleteFile(const CString& sysPath)
{
    std::string real;
    bool bExists = false;
    Resolve(sysPath, false, real, &bExists);
    // Nothing there under any case: nothing to delete.
    if (!bExists || KindOf(real) == EntryKind::Folder) return FALSE;
    if (unlink(real.c_str()) != 0) return FALSE;
    platform_testing::NoteDiskStep(platform_testing::DiskStep::Unlink, real);
    return TRUE;
}

BOOL MoveFileReplace(const CString& from, const CString& to)
{
    std::string src = ToRealPath(from);
    std::string dst = ToRealPath(to);
    if (KindOf(src) == EntryKind::None) return FALSE;
    if (rename(src.c_str(), dst.c_str()) == 0) {
        platform_testing::NoteDiskStep(platform_testing::DiskStep::Rename, src, dst);
        return TRUE;
    }
    // Across file systems: copy, then remove the source.
    if (errno == EXDEV && CopyFile(from, to, FALSE)) return unlink(src.c_str()) == 0;
    return FALSE;
}

BOOL CopyFile(const CString& from, const CString& to, BOOL bFailIfExists)
{
    std::string bytes;
    if (!ReadWholeFile(from, bytes)) return FALSE;
    if (bFailIfExists && KindOf(ToRealPath(to)) != EntryKind::None) return FALSE;
    return SaveFileAtomically(to, bytes);
}

std::vector<CString> ListFolder(const CString& folder, const char* pattern, int nKinds)
{
    std::vector<CString> names;
    std::string real = ToRealPath(folder);
    DIR* dir = opendir(real.c_str());
    if (!dir) return names;
    const char* pat = (pattern && *pattern) ? pattern : "*";
    while (dirent* e = readdir(dir)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        CString name(NameToGbk(entry));
        if (!MatchWildcardNoCase(name, pat)) continue;
        EntryKind kind = e->d_type == DT_REG ? EntryKind::File
                         : e->d_type == DT_DIR ? EntryKind::Folder
                                               : KindOf(real + "/" + e->d_name);  // links, or a file system that does not say
        if ((kind == EntryKind::File && (nKinds & LIST_FILES)) || (kind == EntryKind::Folder && (nKinds & LIST_FOLDERS)))
            names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

BOOL EmptyFolder(const CString& folder)
{
    CString strFolder = folder;
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != '\\') strFolder += '\\';
    for (const CString& name : ListFolder(strFolder, "*", LIST_FILES)) DeleteFile(strFolder + name);
    return TRUE;
}

BOOL FindFileRecursive(const CString& folder, CString& strText)
{
    CString strFolder = folder;
    if (strFolder.IsEmpty() || strFolder[strFolder.GetLength() - 1] != '\\') strFolder += '\\';
    for (const CString& name : ListFolder(strFolder, "*", LIST_ALL)) {
        const CString strPath = strFolder + name;
        if (!FolderExists(strPath)) {
            const int nDot = name.ReverseFind('.');
            const CString strTitle = nDot >= 0 ? name.Left(nDot) : name;
            if (strTitle.Find(strText) >= 0) {
                strText = strPath;
                return TRUE;
            }
            continue;
        }
        if (FindFileRecursive(strPath, strText)) return TRUE;
    }
    return FALSE;
}

BOOL MatchWildcardNoCase(const char* name, const char* pattern)
{
    std::string_view n(name ? name : "");
    std::string_view p(pattern ? pattern : "");
    // "*.*" matches names without a dot too.
    if (p == "*.*") p = "*";

    auto unitEqual = [&](size_t ni, size_t nl, size_t pi, size_t pl) {
        return nl == pl && (nl == 2 ? n.substr(ni, 2) == p.substr(pi, 2) : AsciiLower(n[ni]) == AsciiLower(p[pi]));
    };
    // Greedy matching with one back-track point for the last '*'.
    size_t ni = 0, pi = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        size_t nl = CharLen(n, ni);
        if (pi < p.size()) {
            size_t pl = CharLen(p, pi);
            if (pl == 1 && p[pi] == '*') {
                starP = ++pi;
                starN = ni;
                continue;
            }
            if ((pl == 1 && p[pi] == '?') || unitEqual(ni, nl, pi, pl)) {
                ni += nl;
                pi += pl;
                continue;
            }
        }
        if (starP == std::string_view::npos) return FALSE;
        pi = starP;
        starN += CharLen(n, starN);
        ni = starN;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

BOOL EqualNoCaseGbk(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return FALSE;
    for (size_t i = 0; i < a.size();) {
        size_t n = CharLen(a, i);
        if (n == 2) {
            if (a.substr(i, 2) != b.substr(i, 2)) return FALSE;
        } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return FALSE;
        }
        i += n;
    }
    return TRUE;
}
