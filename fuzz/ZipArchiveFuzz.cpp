// Downloaded zip archives (stock information, news) unpacked as the file
// tasks install them: entries whose names stay inside the destination are
// written there, from the offset the first block gives. Nothing may be
// written outside the destination.
#include "FuzzTarget.h"
#include "net/DownloadArchive.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

// Entries under "dest", their content from past the first line feed when
// the input says so (the news form).
class CDestEntries : public CArchiveEntryHandler
{
public:
    explicit CDestEntries(int nSkip) : m_nSkip(nSkip) {}
    CString TargetOf(const CString& strEntryName) override
    {
        return IsSafeRelativePath(strEntryName) ? CString("dest\\") + strEntryName : CString();
    }
    int OnFirstBlock(const CString&, const BYTE* pBlock, int nLength) override
    {
        (void)BlockText(pBlock, nLength);
        return m_nSkip < 0 ? 0 : ContentAfterLineFeed(pBlock, nLength, m_nSkip, nLength);
    }

private:
    int m_nSkip;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nSkip = static_cast<int>(in.Byte() % 4) - 1;
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("a.zip", in.Rest());
    CDestEntries entries(nSkip);
    const int nWritten = UnpackArchive("a.zip", entries);
    const std::vector<std::string> files = scratch.Files();
    for (const std::string& file : files)
        fuzz::FuzzCheck(file == "a.zip" || file.rfind("dest/", 0) == 0, "every file lies in the destination");
    fuzz::FuzzCheck(nWritten <= static_cast<int>(files.size()), "no more files written than there are");

    // The reader on its own: every entry's name and bytes.
    CUnzipFile zip("a.zip");
    char name[64];
    BYTE block[512];
    int nEntries = 0;
    for (BOOL bMore = zip.GoToFirstFile(); bMore && nEntries < 1000; bMore = zip.GoToNextFile(), ++nEntries) {
        unz_file_info info = {};
        if (!zip.GetCurrentFileInfo(&info, name, sizeof name)) break;
        fuzz::FuzzCheck(std::strlen(name) < sizeof name, "the name is cut to the buffer");
        (void)IsSafeRelativePath(name);
        if (zip.OpenCurrentFile()) {
            for (int i = 0; i < 64 && zip.ReadCurrentFile(block, sizeof block) == static_cast<int>(sizeof block); ++i) {
            }
            zip.CloseCurrentFile();
        }
    }
    return 0;
}
