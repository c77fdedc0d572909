#include "net/DownloadArchive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/DataTables.h"
#include "data/NewsTitle.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

CDownloadNewsList* g_pNewsList = nullptr;

// Longest entry name taken (longer ones are skipped).
constexpr UINT kMaxEntryName = 259;

// Failed: the file could not be written here; Damaged: the archive's bytes
// of the entry could not be read whole (bad data, a checksum that fails).
enum class EntryEnd { Written, Failed, Damaged, TooLarge, Stopped };

// Reads the open entry into the target through a temporary file, writing at
// most nMaxBytes; the target is replaced only when the entry was whole. The
// temporary file is named as a save's, so a run killed meanwhile leaves it to
// the next start's sweep.
EntryEnd WriteEntry(CUnzipFile& zip, const CString& strName, const CString& strTarget, CArchiveEntryHandler& handler,
                    LONGLONG nMaxBytes, const CUnpackLimits& limits, LONGLONG& nWrittenBytes)
{
    nWrittenBytes = 0;
    if (!MakeSureDirectoryPathExists(strTarget)) return EntryEnd::Failed;
    CString strTemp;
    CFile file;
    if (!OpenTempFileBeside(file, strTarget, strTemp)) return EntryEnd::Failed;
    std::vector<BYTE> block(ARCHIVE_BLOCK_SIZE);
    EntryEnd end = EntryEnd::Written;
    BOOL bFirst = TRUE;
    for (;;) {
        if (limits.isStopped && limits.isStopped()) {
            end = EntryEnd::Stopped;
            break;
        }
        const int n = zip.ReadCurrentFile(block.data(), ARCHIVE_BLOCK_SIZE);
        if (n < 0) {
            end = EntryEnd::Damaged;
            break;
        }
        int nFrom = 0;
        if (bFirst) {
            nFrom = handler.OnFirstBlock(strName, block.data(), n);
            if (nFrom < 0) nFrom = 0;
            if (nFrom > n) nFrom = n;
            bFirst = FALSE;
        }
        // The bound is checked on what inflates, before it is written.
        if (nWrittenBytes + (n - nFrom) > nMaxBytes) {
            end = EntryEnd::TooLarge;
            break;
        }
        if (n > nFrom && !file.Write(block.data() + nFrom, static_cast<UINT>(n - nFrom))) {
            end = EntryEnd::Failed;
            break;
        }
        nWrittenBytes += n - nFrom;
        if (n < ARCHIVE_BLOCK_SIZE) break;
    }
    // A damaged entry (bad data or checksum) leaves the target alone.
    if (!zip.CloseCurrentFile() && end == EntryEnd::Written) end = EntryEnd::Damaged;
    if (!file.Flush() && end == EntryEnd::Written) end = EntryEnd::Failed;
    file.Close();
    if (end != EntryEnd::Written || !MoveFileReplace(strTemp, strTarget)) {
        DeleteFile(strTemp);
        return end == EntryEnd::Written ? EntryEnd::Failed : end;
    }
    return EntryEnd::Written;
}

}  // namespace

void SetDownloadNewsList(CDownloadNewsList* pList)
{
    g_pNewsList = pList;
}

CDownloadNewsList* GetDownloadNewsList()
{
    return g_pNewsList;
}

CUnpackResult UnpackArchive(const CString& strArchive, CArchiveEntryHandler& handler, const CUnpackLimits& limits)
{
    CUnpackResult result;
    CUnzipFile zip;
    if (!zip.Open(strArchive)) {
        result.nWritten = -1;
        result.nBadArchives = 1;
        return result;
    }
    LONGLONG nTotal = 0;
    for (BOOL bMore = zip.GoToFirstFile(); bMore; bMore = zip.GoToNextFile()) {
        unz_file_info info = {};
        if (!zip.GetCurrentFileInfo(&info)) break;
        if (info.size_filename == 0 || info.size_filename > kMaxEntryName) {
            ++result.nRefused;
            continue;
        }
        std::vector<char> name(info.size_filename + 1, '\0');
        if (!zip.GetCurrentFileInfo(&info, name.data(), static_cast<UINT>(name.size()))) break;
        const CString strName(name.data());
        // A folder entry: its files' own entries make the folders.
        const char cLast = strName.IsEmpty() ? '\0' : strName[strName.GetLength() - 1];
        if ((cLast == '/' || cLast == '\\') && info.uncompressed_size == 0) continue;
        // A link entry would point a later entry's bytes anywhere.
        const CString strTarget = IsLinkEntry(info) ? CString() : handler.TargetOf(strName);
        if (strTarget.IsEmpty()) {
            ++result.nRefused;
            continue;
        }
        // What this entry may still write; an entry whose header gives more is
        // refused before anything inflates.
        const LONGLONG nRoom = std::min(limits.nMaxEntry, limits.nMaxTotal - nTotal);
        if (static_cast<LONGLONG>(info.uncompressed_size) > nRoom) {
            ++result.nTooLarge;
            continue;
        }
        if (!zip.OpenCurrentFile()) {
            ++result.nDamaged;
            continue;
        }
        LONGLONG nBytes = 0;
        const EntryEnd end = WriteEntry(zip, strName, strTarget, handler, nRoom, limits, nBytes);
        if (end == EntryEnd::Stopped) break;
        if (end == EntryEnd::TooLarge) ++result.nTooLarge;
        if (end == EntryEnd::Damaged) ++result.nDamaged;
        if (end == EntryEnd::Written) {
            ++result.nWritten;
            nTotal += nBytes;
        }
    }
    zip.Close();
    return result;
}

namespace {

// One of the notes: a text with the count of what it tells.
CString CountedText(const char* pszFormat, int nCount)
{
    CString strText;
    strText.Format(pszFormat, nCount);
    return strText;
}

}  // namespace

CString RefusedEntriesText(int nRefused)
{
    return CountedText("下载的数据包中有 %d 个文件不属于该类数据的目录，已跳过。", nRefused);
}

CString OversizedEntriesText(int nTooLarge)
{
    return CountedText("下载的数据包中有 %d 个文件解压后超过大小限制，已跳过。", nTooLarge);
}

CString DamagedEntriesText(int nDamaged)
{
    return CountedText("下载的数据包中有 %d 个文件已损坏，已跳过。", nDamaged);
}

CString DamagedArchivesText(int nBadArchives)
{
    return CountedText("有 %d 个下载的数据包已损坏，无法解压。", nBadArchives);
}

std::vector<CString> UnpackNotes(const CUnpackResult& result)
{
    std::vector<CString> notes;
    if (result.nBadArchives > 0) notes.push_back(DamagedArchivesText(result.nBadArchives));
    if (result.nRefused > 0) notes.push_back(RefusedEntriesText(result.nRefused));
    if (result.nTooLarge > 0) notes.push_back(OversizedEntriesText(result.nTooLarge));
    if (result.nDamaged > 0) notes.push_back(DamagedEntriesText(result.nDamaged));
    return notes;
}

CString EntryFileName(const CString& strEntryName)
{
    CString strName = strEntryName;
    strName.Replace('/', '\\');
    const int nSlash = strName.ReverseFind('\\');
    return nSlash < 0 ? strName : strName.Mid(nSlash + 1);
}

int FindNthBlank(const CString& strLine, int n)
{
    int nPos = 0;
    for (int i = 0; i < n; ++i) {
        nPos = strLine.Find(' ', nPos + 1);
        if (nPos < 0) return -1;
    }
    return nPos;
}

CString BlockText(const BYTE* pBlock, int nLength)
{
    if (!pBlock || nLength <= 0) return CString();
    const char* p = reinterpret_cast<const char*>(pBlock);
    return CString(p, static_cast<int>(strnlen(p, static_cast<size_t>(nLength))));
}

std::unique_ptr<NewsTitleRecord> MakeNewsTitle(int nCategory, int nNewsId, int nDate, const CString& strTitle)
{
    auto pRecord = std::make_unique<NewsTitleRecord>();
    std::memset(pRecord.get(), 0, sizeof(NewsTitleRecord));
    pRecord->nCategory = static_cast<int16_t>(nCategory);
    pRecord->nNewsId = nNewsId;
    pRecord->nDate = nDate;
    int nKeep = 0;
    const std::string& title = strTitle.str();
    while (nKeep < static_cast<int>(title.size())) {
        const int nChar = IsGbkLeadByte(static_cast<unsigned char>(title[nKeep])) ? 2 : 1;
        if (nKeep + nChar > static_cast<int>(sizeof(pRecord->szTitle)) - 1) break;
        nKeep += nChar;
    }
    nKeep = std::min<int>(nKeep, static_cast<int>(title.size()));
    std::memcpy(pRecord->szTitle, title.data(), static_cast<size_t>(nKeep));
    std::memcpy(pRecord->szCode, "null", 4);
    return pRecord;
}

void RegisterNewsTitle(int nCategory, int nNewsId, int nDate, const CString& strTitle)
{
    // Once the shut-down saves the tables, no worker writes them any more.
    CDataTables::CTableWriter writer(GetDataTables());
    if (!writer.IsGranted()) return;
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    CDownloadNewsList* pList = GetDownloadNewsList();
    if (!pList || pList->HasNews(nNewsId)) return;
    pList->InsertNews(MakeNewsTitle(nCategory, nNewsId, nDate, strTitle));
}

void RegisterEntryTitle(const CString& strEntryName, int nIdChars, int nCategory, const CString& strTitle)
{
    const CString strFile = EntryFileName(strEntryName);
    const int nNewsId = std::atoi(strFile.Left(nIdChars));
    const int nDate = CTime::GetCurrentTime().GetYear() * 10000 + std::atoi(strFile.Left(4));
    RegisterNewsTitle(nCategory, nNewsId, nDate, strTitle);
}

int ContentAfterLineFeed(const BYTE* pBlock, int nLength, int nSkip, int nNoLineFeed)
{
    for (int i = 0; i < nLength; ++i)
        if (pBlock[i] == '\n') return i + nSkip;
    return nNoLineFeed;
}
