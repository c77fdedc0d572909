#include "platform/Profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

// One line of a settings file, kept as it was read so that a rewrite leaves
// every line it does not change byte for byte.
struct Line
{
    enum Kind { Other, Section, Key };
    std::string text;  // without its line end
    std::string eol;   // "\r\n", "\n" or "" for a last line without one
    Kind kind = Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Position of a single-byte character, stepping over GBK double-byte
// characters whose trail byte may look like it.
size_t FindChar(std::string_view s, char ch)
{
    for (size_t i = 0; i < s.size();) {
        if (IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            i += 2;
            continue;
        }
        if (s[i] == ch) return i;
        ++i;
    }
    return std::string_view::npos;
}

void Classify(Line& line)
{
    std::string_view t = Trim(line.text);
    line.kind = Line::Other;
    line.name.clear();
    line.value.clear();
    if (t.empty() || t.front() == ';') return;
    if (t.front() == '[') {
        size_t close = FindChar(t.substr(1), ']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = Trim(t.substr(1, close));
        }
        return;
    }
    size_t eq = FindChar(t, '=');
    if (eq == std::string_view::npos) return;
    line.kind = Line::Key;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
}

class ProfileFile
{
public:
    // FALSE when the file is there but cannot be read. With pStatus, the
    // status of the file read, and *pbRead tells whether one was.
    BOOL Load(LPCSTR lpFileName, struct stat* pStatus = nullptr, bool* pbRead = nullptr)
    {
        m_lines.clear();
        CString path(lpFileName);
        std::string bytes;
        // A missing file reads as empty; one that is there but unreadable is a failure.
        if (!ReadWholeFile(path, bytes, pStatus)) return !PathExists(path);
        if (pbRead) *pbRead = true;
        Parse(bytes);
        return TRUE;
    }

    void Parse(const std::string& bytes)
    {
        m_lines.clear();
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t nl = bytes.find('\n', pos);
            Line line;
            if (nl == std::string::npos) {
                line.text = bytes.substr(pos);
                pos = bytes.size();
            } else {
                line.text = bytes.substr(pos, nl - pos);
                line.eol = "\n";
                if (!line.text.empty() && line.text.back() == '\r') {
                    line.text.pop_back();
                    line.eol = "\r\n";
                }
                pos = nl + 1;
            }
            m_lines.push_back(std::move(line));
        }
        for (auto& l : m_lines) Classify(l);
    }

    std::string Serialize() const
    {
        std::string out;
        for (const auto& l : m_lines) out += l.text + l.eol;
        return out;
    }

    // Index of the first section of that name, -1 when there is none.
    int FindSection(LPCSTR section) const
    {
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kind == Line::Section && EqualNoCaseGbk(m_lines[i].name, section)) return static_cast<int>(i);
        return -1;
    }

    // One past the last line of the section starting at iSection.
    int SectionEnd(int iSection) const
    {
        size_t i = static_cast<size_t>(iSection) + 1;
        while (i < m_lines.size() && m_lines[i].kind != Line::Section) ++i;
        return static_cast<int>(i);
    }

    int FindKey(int iSection, LPCSTR key) const
    {
        int end = SectionEnd(iSection);
        for (int i = iSection + 1; i < end; ++i)
            if (m_lines[i].kind == Line::Key && EqualNoCaseGbk(m_lines[i].name, key)) return i;
        return -1;
    }

    std::optional<std::string_view> Value(LPCSTR section, LPCSTR key) const
    {
        return ValueIn(FindSection(section), key);
    }

    // A key of the section starting at iSection (none when iSection < 0).
    std::optional<std::string_view> ValueIn(int iSection, LPCSTR key) const
    {
        if (iSection < 0) return std::nullopt;
        int k = FindKey(iSection, key);
        if (k < 0) return std::nullopt;
        return m_lines[k].value;
    }

    // The first line of every section by its folded name (the first of a
    // name wins, as FindSection finds it).
    std::unordered_map<std::string, int> SectionIndex() const
    {
        std::unordered_map<std::string, int> index;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].kind == Line::Section) index.emplace(CString(m_lines[i].name).MakeLower().str(), static_cast<int>(i));
        return index;
    }

    std::vector<std::string_view> SectionNames() const
    {
        std::vector<std::string_view> names;
        for (const auto& l : m_lines)
            if (l.kind == Line::Section && !l.name.empty()) names.push_back(l.name);
        return names;
    }

    std::vector<std::string_view> KeyNames(LPCSTR section) const
    {
        std::vector<std::string_view> names;
        int s = FindSection(section);
        if (s < 0) return names;
        int end = SectionEnd(s);
        for (int i = s + 1; i < end; ++i)
            if (m_lines[i].kind == Line::Key && !m_lines[i].name.empty()) names.push_back(m_lines[i].name);
        return names;
    }

    void SetValue(LPCSTR section, LPCSTR key, LPCSTR value)
    {
        int s = FindSection(section);
        if (s < 0) {
            if (!m_lines.empty() && m_lines.back().eol.empty()) m_lines.back().eol = "\r\n";
            Insert(m_lines.size(), std::string("[") + section + "]");
            Insert(m_lines.size(), std::string(key) + "=" + value);
            return;
        }
        int k = FindKey(s, key);
        if (k >= 0) {
            Line& line = m_lines[k];
            // Keep the key as written (and its indentation); only the value changes.
            std::string_view before(line.text.data(), FindChar(line.text, '='));
            while (!before.empty() && IsBlank(before.back())) before.remove_suffix(1);
            Replace(k, std::string(before) + "=" + value);
            return;
        }
        // A new key goes after the section's last key, ahead of the blank
        // lines and comments that lead to the next section.
        int after = s;
        int end = SectionEnd(s);
        for (int i = s + 1; i < end; ++i)
            if (m_lines[i].kind == Line::Key) after = i;
        if (m_lines[after].eol.empty()) m_lines[after].eol = "\r\n";
        Insert(static_cast<size_t>(after) + 1, std::string(key) + "=" + value);
    }

    void DeleteKey(LPCSTR section, LPCSTR key)
    {
        int s = FindSection(section);
        if (s < 0) return;
        int k = FindKey(s, key);
        if (k >= 0) m_lines.erase(m_lines.begin() + k);
    }

    void DeleteSection(LPCSTR section)
    {
        for (int s; (s = FindSection(section)) >= 0;) m_lines.erase(m_lines.begin() + s, m_lines.begin() + SectionEnd(s));
    }

private:
    void Insert(size_t at, std::string text)
    {
        Line line;
        line.text = std::move(text);
        line.eol = "\r\n";
        auto it = m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        Classify(*it);
    }

    void Replace(int i, std::string text)
    {
        m_lines[i].text = std::move(text);
        Classify(m_lines[i]);
    }

    std::vector<Line> m_lines;
};

// Read-modify-write of settings files is one at a time within the program.
std::mutex g_writeMutex;

// Settings are read far more often than they change (hundreds of reads while
// the program starts, most of them of one file): a parsed file is kept and
// used again while the file's identity, size and times show it unchanged.
// The file system stamps a change with the clock of that moment, in ticks of
// a few milliseconds (two seconds on FAT); a file is kept only once its last
// change lies kSettledNs in the past, so any later change carries another
// time and is seen by the next read.
constexpr long long kSettledNs = 3'000'000'000LL;
constexpr size_t kMaxCachedFiles = 64;

struct CachedProfile
{
    std::string real;
    struct stat st = {};
    std::shared_ptr<const ProfileFile> file;
};

std::mutex g_cacheMutex;
std::map<std::string, CachedProfile> g_cache;  // by absolute system path

long long Nanoseconds(const timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

bool Unchanged(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           Nanoseconds(a.st_mtim) == Nanoseconds(b.st_mtim) && Nanoseconds(a.st_ctim) == Nanoseconds(b.st_ctim);
}

// The parsed settings file; NULL when it is there but cannot be read (a
// missing file reads as empty).
std::shared_ptr<const ProfileFile> ReadProfile(LPCSTR lpFileName)
{
    const CString abs = ToAbsoluteSystemPath(CString(lpFileName));
    const std::string key = abs.str();
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = g_cache.find(key);
        if (it != g_cache.end()) {
            struct stat st;
            if (::stat(it->second.real.c_str(), &st) == 0 && Unchanged(st, it->second.st)) return it->second.file;
            g_cache.erase(it);
        }
    }
    auto file = std::make_shared<ProfileFile>();
    struct stat st = {};
    bool bRead = false;
    if (!file->Load(lpFileName, &st, &bRead)) return nullptr;
    // Kept when a regular file was read and has settled, and when the path
    // names the file as spelled (another file of the spelling, in another
    // case, would be found first).
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (bRead && S_ISREG(st.st_mode) && Nanoseconds(now) - Nanoseconds(st.st_ctim) > kSettledNs) {
        const std::string real = ToRealPath(abs);
        if (FromRealPath(real) == abs) {
            std::lock_guard<std::mutex> lock(g_cacheMutex);
            if (g_cache.size() >= kMaxCachedFiles) g_cache.clear();
            g_cache[key] = CachedProfile{real, st, file};
        }
    }
    return file;
}

void ForgetProfile(LPCSTR lpFileName)
{
    const std::string key = ToAbsoluteSystemPath(CString(lpFileName)).str();
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.erase(key);
}

// A value loses one pair of enclosing quotes when read.
std::string_view Unquote(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

DWORD CopyString(std::string_view s, LPSTR buf, DWORD nSize)
{
    if (!buf || nSize == 0) return 0;
    DWORD n = static_cast<DWORD>(s.size()) < nSize - 1 ? static_cast<DWORD>(s.size()) : nSize - 1;
    std::memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return n;
}

// NUL-separated names ending with a second NUL. A list that does not fit has
// its last name cut and still ends with two NULs; the count is then nSize-2.
DWORD CopyList(const std::vector<std::string_view>& names, LPSTR buf, DWORD nSize)
{
    if (!buf || nSize == 0) return 0;
    if (nSize == 1) {
        buf[0] = '\0';
        return 0;
    }
    DWORD free = nSize - 1;  // room left, keeping one byte for the final NUL
    char* p = buf;
    for (auto name : names) {
        DWORD len = static_cast<DWORD>(name.size()) + 1;
        if (len > free) {
            // The names before may have filled the room exactly: then their
            // last NUL is the first of the two that end the list.
            if (free > 0) {
                std::memcpy(p, name.data(), free - 1);
                p += free - 1;
                *p++ = '\0';
            }
            *p = '\0';
            return nSize - 2;
        }
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        *p++ = '\0';
        free -= len;
    }
    *p = '\0';
    DWORD count = static_cast<DWORD>(p - buf);
    // An empty list still reads as a double NUL.
    if (count == 0) buf[1] = '\0';
    return count;
}

std::string_view DefaultText(LPCSTR lpDefault)
{
    std::string_view def(lpDefault ? lpDefault : "");
    while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
    return def;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                              DWORD nSize, LPCSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0) return 0;
    std::string_view def = DefaultText(lpDefault);
    const std::shared_ptr<const ProfileFile> pFile = lpFileName ? ReadProfile(lpFileName) : nullptr;
    if (!pFile) return CopyString(def, lpReturnedString, nSize);
    const ProfileFile& file = *pFile;

    if (!lpAppName) return CopyList(file.SectionNames(), lpReturnedString, nSize);
    if (!lpKeyName) {
        std::vector<std::string_view> keys = file.KeyNames(lpAppName);
        if (keys.empty()) return CopyString(def, lpReturnedString, nSize);
        return CopyList(keys, lpReturnedString, nSize);
    }
    if (!*lpKeyName) return CopyString("", lpReturnedString, nSize);
    std::optional<std::string_view> value = file.Value(lpAppName, lpKeyName);
    return CopyString(value ? Unquote(*value) : def, lpReturnedString, nSize);
}

namespace {

CString TextValue(std::optional<std::string_view> value, LPCSTR def)
{
    return CString(value ? Unquote(*value) : DefaultText(def));
}

UINT IntValue(std::optional<std::string_view> found, int nDefault)
{
    if (!found) return static_cast<UINT>(nDefault);
    std::string_view v = Unquote(*found);
    // An empty value counts as absent.
    if (v.empty()) return static_cast<UINT>(nDefault);
    size_t i = 0;
    while (i < v.size() && IsBlank(v[i])) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    UINT n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10 + static_cast<UINT>(v[i] - '0');
    return negative ? 0u - n : n;
}

}  // namespace

CString GetProfileText(LPCSTR section, LPCSTR key, LPCSTR def, LPCSTR file)
{
    const std::shared_ptr<const ProfileFile> profile = section && key && file ? ReadProfile(file) : nullptr;
    return TextValue(profile ? profile->Value(section, key) : std::nullopt, def);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, int nDefault, LPCSTR lpFileName)
{
    const std::shared_ptr<const ProfileFile> file =
        lpAppName && lpKeyName && lpFileName ? ReadProfile(lpFileName) : nullptr;
    return IntValue(file ? file->Value(lpAppName, lpKeyName) : std::nullopt, nDefault);
}

namespace {

// Well-formed UTF-8 (a file a user edited with an editor that writes it).
bool IsUtf8Text(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 && c <= 0xF4                ? 4
                                                                          : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A line no writer of settings makes: bytes that are not text, or text that
// is neither blank, a comment, a section nor a key line.
bool IsDamagedLine(std::string_view text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    }
    if (!IsGbkText(text) && !IsUtf8Text(text)) return true;
    Line line;
    line.text = text;
    Classify(line);
    const std::string_view t = Trim(text);
    return line.kind == Line::Other && !t.empty() && t.front() != ';' && t.front() != '#';
}

}  // namespace

int FindDamagedProfileLines(std::string_view bytes, std::string* pRepaired, int* pnFirstLine)
{
    if (pRepaired) pRepaired->clear();
    if (pnFirstLine) *pnFirstLine = 0;
    // An editor's byte-order mark leads the first line; DOS editors end the
    // text with Ctrl+Z.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const size_t nBom = bytes.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    std::string_view body = bytes;
    while (!body.empty() && body.back() == '\x1A') body.remove_suffix(1);
    int nDamaged = 0;
    int nLine = 0;
    for (size_t pos = 0; pos < body.size();) {
        const size_t nl = body.find('\n', pos);
        const size_t end = nl == std::string_view::npos ? body.size() : nl + 1;
        std::string_view text = body.substr(pos, (nl == std::string_view::npos ? body.size() : nl) - pos);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (pos == 0) text.remove_prefix(std::min(nBom, text.size()));
        ++nLine;
        if (IsDamagedLine(text)) {
            if (++nDamaged == 1 && pnFirstLine) *pnFirstLine = nLine;
        } else if (pRepaired) {
            pRepaired->append(bytes.substr(pos, end - pos));
        }
        pos = end;
    }
    if (pRepaired && body.size() < bytes.size()) pRepaired->append(bytes.substr(body.size()));
    return nDamaged;
}

struct CProfileSnapshot::Index
{
    // The parse the profile functions keep for a settled file.
    std::shared_ptr<const ProfileFile> file;
    std::unordered_map<std::string, int> sections;
};

CProfileSnapshot::CProfileSnapshot() = default;
CProfileSnapshot::~CProfileSnapshot() = default;

BOOL CProfileSnapshot::Load(LPCSTR lpFileName)
{
    std::shared_ptr<const ProfileFile> file = lpFileName ? ReadProfile(lpFileName) : nullptr;
    if (!file) {
        m_pIndex.reset();
        return FALSE;
    }
    auto pIndex = std::make_unique<Index>();
    pIndex->file = std::move(file);
    pIndex->sections = pIndex->file->SectionIndex();
    m_pIndex = std::move(pIndex);
    return TRUE;
}

std::optional<std::string_view> CProfileSnapshot::Find(LPCSTR section, LPCSTR key) const
{
    if (!m_pIndex || !section || !key) return std::nullopt;
    const auto it = m_pIndex->sections.find(CString(section).MakeLower().str());
    return it == m_pIndex->sections.end() ? std::nullopt : m_pIndex->file->ValueIn(it->second, key);
}

CString CProfileSnapshot::GetText(LPCSTR section, LPCSTR key, LPCSTR def) const
{
    return TextValue(Find(section, key), def);
}

UINT CProfileSnapshot::GetInt(LPCSTR section, LPCSTR key, int nDefault) const
{
    return IntValue(Find(section, key), nDefault);
}

namespace {

// A name or value that would not stay on its one line: stored, its line
// break would start keys or sections of its own.
bool BreaksLine(LPCSTR psz)
{
    return psz && std::strpbrk(psz, "\r\n") != nullptr;
}

// The file read, changed by edit and written back whole in one save.
template <typename Edit>
BOOL RewriteProfile(LPCSTR lpFileName, const Edit& edit)
{
    std::lock_guard<std::mutex> lock(g_writeMutex);
    ProfileFile file;
    if (!file.Load(lpFileName)) return FALSE;
    std::string before = file.Serialize();
    edit(file);
    std::string after = file.Serialize();
    // Nothing to change: leave the file (or its absence) alone.
    if (after == before) return TRUE;
    ForgetProfile(lpFileName);
    return SaveFileAtomically(CString(lpFileName), after);
}

}  // namespace

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName || !lpFileName) return FALSE;
    if (BreaksLine(lpAppName) || BreaksLine(lpKeyName) || BreaksLine(lpString)) return FALSE;
    return RewriteProfile(lpFileName, [&](ProfileFile& file) {
        if (!lpKeyName) file.DeleteSection(lpAppName);
        else if (!lpString) file.DeleteKey(lpAppName, lpKeyName);
        else file.SetValue(lpAppName, lpKeyName, lpString);
    });
}

BOOL WritePrivateProfileKeys(LPCSTR lpAppName, const std::vector<ProfileKeyValue>& keys, LPCSTR lpFileName)
{
    if (!lpAppName || !lpFileName || BreaksLine(lpAppName)) return FALSE;
    for (const ProfileKeyValue& k : keys)
        if (k.first.IsEmpty() || BreaksLine(k.first) || (k.second && BreaksLine(*k.second))) return FALSE;
    return RewriteProfile(lpFileName, [&](ProfileFile& file) {
        for (const ProfileKeyValue& k : keys) {
            if (k.second) file.SetValue(lpAppName, k.first, *k.second);
            else file.DeleteKey(lpAppName, k.first);
        }
    });
}
