// Downloaded zip archives (stock information, news) unpacked as the file
// tasks and the news step install them: entries whose names lie below the
// kind's data folder (the file tasks' form) or anywhere below the news
// folder (the news step's form) are written there, from the offset the
// first block gives; the others are counted. Nothing may be written outside
// the destination, no entry beyond its bound nor the archive beyond its own,
// and no temporary or part file is left: every file there is an entry's.
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "FuzzTarget.h"
#include "net/DownloadArchive.h"
#include "platform/Gbk.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

// Entries below "dest\info" named from the folder above dest (as the file
// tasks take them), or below "dest" named from there (as the news step
// does); their content from past the first line feed when the input says
// so (the news form).
class CDestEntries : public CArchiveEntryHandler
{
public:
    CDestEntries(int nSkip, bool bKindFolder) : m_nSkip(nSkip), m_bKindFolder(bKindFolder) {}
    CString TargetOf(const CString& strEntryName) override
    {
        const CString strTarget = m_bKindFolder ? ConfinedPath("", "dest\\info\\", strEntryName)
                                                : ConfinedPath("dest\\", "", strEntryName);
        // Named as the file system shows it (the scratch lists UTF-8 names).
        std::string named = GbkToUtf8(strTarget);
        for (char& c : named) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_named.insert(named);
        return strTarget;
    }
    // An entry may itself be named "x.part" or like a temporary file: that
    // file is the entry's, not one left behind.
    bool Named(const std::string& lower) const { return m_named.count(lower) != 0; }
    int OnFirstBlock(const CString&, const BYTE* pBlock, int nLength) override
    {
        (void)BlockText(pBlock, nLength);
        return m_nSkip < 0 ? 0 : ContentAfterLineFeed(pBlock, nLength, m_nSkip, nLength);
    }

private:
    int m_nSkip;
    bool m_bKindFolder;
    std::set<std::string> m_named;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t mode = in.Byte();
    const int nSkip = static_cast<int>(mode % 4) - 1;
    const bool bKindFolder = (mode & 4) != 0;
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("a.zip", in.Rest());
    CDestEntries entries(nSkip, bKindFolder);
    // Bounds small enough for a small input to pass them (an entry that
    // inflates far beyond its archive); the program's own when the input
    // says so.
    CUnpackLimits limits;
    if (mode & 8) {
        limits.nMaxEntry = 64 << 10;
        limits.nMaxTotal = 256 << 10;
    }
    const CUnpackResult result = UnpackArchive("a.zip", entries, limits);
    const std::vector<std::string> files = scratch.Files();
    const std::string dest = bKindFolder ? "dest/info/" : "dest/";
    LONGLONG nTotal = 0;
    for (const std::string& file : files) {
        // A folder made by an entry keeps the entry's spelling ("DEST/Info").
        std::string lower = file;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fuzz::FuzzCheck(file == "a.zip" || lower.rfind(dest, 0) == 0, "every file lies in the destination");
        if (file == "a.zip") continue;
        std::error_code ec;
        const LONGLONG nSize = static_cast<LONGLONG>(std::filesystem::file_size(scratch.File(file), ec));
        fuzz::FuzzCheck(nSize <= limits.nMaxEntry, "no file is larger than an entry's bound");
        fuzz::FuzzCheck(entries.Named(lower), "no temporary or part file is left");
        nTotal += nSize;
    }
    fuzz::FuzzCheck(nTotal <= limits.nMaxTotal, "the archive unpacks within its bound");
    fuzz::FuzzCheck(result.nWritten <= static_cast<int>(files.size()), "no more files written than there are");
    fuzz::FuzzCheck(result.nWritten >= 0 || (result.nRefused == 0 && result.nTooLarge == 0 && result.nDamaged == 0),
                    "an archive that cannot be opened refuses nothing");
    fuzz::FuzzCheck(result.nBadArchives == (result.nWritten < 0 ? 1 : 0), "an archive not opened is counted");
    fuzz::FuzzCheck(result.nRefused >= 0 && result.nTooLarge >= 0 && result.nDamaged >= 0,
                    "the skipped entries are counted");
    (void)UnpackNotes(result);

    // The reader on its own: every entry's name and bytes.
    CUnzipFile zip("a.zip");
    char name[64];
    BYTE block[512];
    int nEntries = 0;
    for (BOOL bMore = zip.GoToFirstFile(); bMore && nEntries < 1000; bMore = zip.GoToNextFile(), ++nEntries) {
        unz_file_info info = {};
        if (!zip.GetCurrentFileInfo(&info, name, sizeof name)) break;
        fuzz::FuzzCheck(std::strlen(name) < sizeof name, "the name is cut to the buffer");
        const std::vector<CString> parts = SplitSafeRelativePath(name);
        fuzz::FuzzCheck(parts.empty() == !IsSafeRelativePath(name), "a safe name has its components");
        for (const CString& part : parts)
            fuzz::FuzzCheck(!part.IsEmpty() && part != "." && part != ".." && part.Find('/') < 0 && part.Find('\\') < 0,
                            "no component climbs or holds a separator");
        (void)IsLinkEntry(info);
        if (zip.OpenCurrentFile()) {
            for (int i = 0; i < 64 && zip.ReadCurrentFile(block, sizeof block) == static_cast<int>(sizeof block); ++i) {
            }
            zip.CloseCurrentFile();
        }
    }
    return 0;
}
