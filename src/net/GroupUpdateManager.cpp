#include "net/GroupUpdateManager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "net/ViewServices.h"
#include "data/BundleFile.h"
#include "data/DataTables.h"
#include "data/SectorWatcher.h"
#include "net/QuoteServerSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"
#include "platform/File.h"
#include "platform/SystemPath.h"

namespace {

constexpr char kUpdateTimeFile[] = "Group\\UpdateTime.txt";
constexpr char kUpdateTimeName[] = "UpdateTime.txt";
constexpr char kPackageFile[] = "Group.zip";
constexpr char kGroupFolder[] = "Group";
// The package is unpacked here first (a folder of this name beside Group is
// a leftover of an interrupted update).
constexpr char kNewGroupFolder[] = "Group.new";
constexpr char kOldGroupFolder[] = "Group.old";
// Beside Group while a package is being put in place: the package's size and
// hash. Written (and on the disk) before the first file of Group changes and
// removed once the last change is on the disk, so a start that finds it puts
// the same package in place again from "Group.zip" (FinishGroupUpdate).
constexpr char kInstallMarkFile[] = "Group.jnl";
constexpr ULONGLONG kInstallMarkBytes = 64;

int32_t ReadLe32(const BYTE* p)
{
    return static_cast<int32_t>(DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24));
}

void WriteLe32(BYTE* p, int32_t v)
{
    const DWORD u = static_cast<DWORD>(v);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

BOOL ValidDateTime(int y, int mo, int d, int h, int mi, int s)
{
    return y >= 1900 && y <= 2999 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h <= 23 && mi >= 0 &&
           mi <= 59 && s >= 0 && s <= 59;
}

// A sector file of the package's classes (a sector, or an index list).
BOOL IsSectorFileName(const CString& strName)
{
    CString strExt = strName.Right(4);
    strExt.MakeUpper();
    return strExt == ".BLK" || strExt == ".BIL";
}

// Moves every file below strFrom to its place below strTo, over its namesake;
// what strTo holds beside them stays, but for the sector files of a folder
// the package carries (bClassFolder): that folder holds the package's
// sectors only, so a sector the server renamed or dated anew is not listed
// twice. The file named strLast (at the top) goes last, once every other
// move and removal is on the disk, so an interrupted update leaves the old
// stamp and is done again whole.
BOOL MoveFilesInto(const CString& strFrom, const CString& strTo, const char* pszLast, BOOL bClassFolder)
{
    BOOL bOk = TRUE;
    for (const CString& strName : ListFolder(strFrom, "*", LIST_FOLDERS)) {
        const CString strDest = strTo + "\\" + strName;
        if (!FolderExists(strDest) && !CreateDirectory(strDest)) {
            bOk = FALSE;
            continue;
        }
        if (!MoveFilesInto(strFrom + "\\" + strName, strDest, nullptr, TRUE)) bOk = FALSE;
    }
    BOOL bLast = FALSE;
    const std::vector<CString> files = ListFolder(strFrom, "*", LIST_FILES);
    for (const CString& strName : files) {
        if (pszLast && EqualNoCaseGbk(strName.GetString(), pszLast)) {
            bLast = TRUE;
            continue;
        }
        if (!MoveFileReplace(strFrom + "\\" + strName, strTo + "\\" + strName)) bOk = FALSE;
    }
    if (bClassFolder) {
        for (const CString& strName : ListFolder(strTo, "*", LIST_FILES)) {
            if (!IsSectorFileName(strName)) continue;
            const BOOL bCarried = std::any_of(files.begin(), files.end(), [&](const CString& strNew) {
                return EqualNoCaseGbk(strNew.GetString(), strName.GetString());
            });
            if (!bCarried && !DeleteFile(strTo + "\\" + strName)) bOk = FALSE;
        }
    }
    SyncFolderEntries(ToRealPath(strTo));
    if (bLast && bOk) {
        bOk = MoveFileReplace(strFrom + "\\" + pszLast, strTo + "\\" + pszLast);
        SyncFolderEntries(ToRealPath(strTo));
    }
    return bOk;
}

// The mark of a package: its size and a hash of its bytes.
std::string InstallMarkOf(std::string_view package)
{
    uint64_t h = 14695981039346656037ull;
    for (const char c : package) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%zu %016llx\n", package.size(), static_cast<unsigned long long>(h));
    return text;
}

void DropInstallMark(const CString& strMark)
{
    if (DeleteFile(strMark)) SyncFolderEntries(ToRealPath(GetAppFolder()));
}

// Puts the unpacked package in place; the mark goes once all of it is on
// the disk. A failure leaves the mark to the next start. pClasses: the
// package's class folders (the folders at its top).
BOOL InstallPackage(const CString& strApp, std::vector<CString>* pClasses = nullptr)
{
    const CString strNew = strApp + kNewGroupFolder;
    const CString strGroup = strApp + kGroupFolder;
    const CString strMark = strApp + kInstallMarkFile;
    CGroupUpdateManager::DeleteFolder(strNew);
    CGroupUpdateManager::DeleteFolder(strApp + kOldGroupFolder);
    // The unpacked files are not forced to the disk one by one: one sync puts
    // all of them there before the first of them goes into Group (a cut
    // before that leaves Group as it was and the copy to the next start).
    CBundleFile bundle;
    bundle.m_bDurable = FALSE;
    if (!bundle.Unpack(strApp + kPackageFile, strNew) || !FolderExists(strNew)) {
        // A package that cannot be unpacked changed nothing of Group.
        CGroupUpdateManager::DeleteFolder(strNew);
        DropInstallMark(strMark);
        return FALSE;
    }
    if (!FolderExists(strGroup)) {
        if (!CreateDirectory(strGroup)) {
            CGroupUpdateManager::DeleteFolder(strNew);
            return FALSE;
        }
        SyncFolderEntries(ToRealPath(strApp));
    }
    SyncFileSystemOf(ToRealPath(strNew));
    if (pClasses) *pClasses = ListFolder(strNew, "*", LIST_FOLDERS);
    // The package's files replace their namesakes one by one; the files the
    // program keeps in Group (downloaded lists, tags) are not the package's
    // to remove, and the user's sector classes lie outside it.
    const BOOL bOk = MoveFilesInto(strNew, strGroup, kUpdateTimeName, FALSE);
    if (bOk) DropInstallMark(strMark);
    CGroupUpdateManager::DeleteFolder(strNew);
    return bOk;
}

}  // namespace

BOOL FinishGroupUpdate()
{
    const CString strApp = GetAppFolder();
    const CString strMark = strApp + kInstallMarkFile;
    std::string mark;
    if (!FileExists(strMark)) {
        // A cut before the mark: Group is as it was, the unpacked copy goes.
        CGroupUpdateManager::DeleteFolder(strApp + kNewGroupFolder);
        return FALSE;
    }
    std::string package;
    if (!ReadPlainFile(strMark, mark, kInstallMarkBytes) ||
        !ReadPlainFile(strApp + kPackageFile, package, MAX_GROUP_PACKAGE) || mark != InstallMarkOf(package)) {
        // Not the mark of the package on the disk: nothing to finish.
        DropInstallMark(strMark);
        CGroupUpdateManager::DeleteFolder(strApp + kNewGroupFolder);
        return FALSE;
    }
    return InstallPackage(strApp);
}

BOOL ParseUpdateTime(const CString& strText, int& nDate, int& nTime)
{
    CString s = strText;
    s.Trim();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    char tail = 0;
    int n = std::sscanf(s, "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &sec, &tail);
    if (n < 3) n = std::sscanf(s, "%d/%d/%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &sec, &tail);
    if (n < 3) {
        int nYmd = 0, nHms = 0;
        n = std::sscanf(s, "%8d %6d%c", &nYmd, &nHms, &tail);
        if (n < 1) return FALSE;
        y = nYmd / 10000;
        mo = nYmd / 100 % 100;
        d = nYmd % 100;
        h = nHms / 10000;
        mi = nHms / 100 % 100;
        sec = nHms % 100;
        n = n >= 2 ? 6 : 3;
    }
    // A date, or a date with hours and minutes (seconds optional); nothing after.
    if (n == 7 || n == 4 || !ValidDateTime(y, mo, d, h, mi, sec)) return FALSE;
    nDate = y * 10000 + mo * 100 + d;
    nTime = h * 10000 + mi * 100 + sec;
    return TRUE;
}

CGroupUpdateManager::CGroupUpdateManager()
    : m_pTables(&GetDataTables()),
      m_pView(nullptr),
      m_bRequested(FALSE),
      m_nUpdateDate(0),
      m_nUpdateTime(0),
      m_nTotal(0),
      m_nReceived(0),
      m_nState(STATE_NONE),
      m_nChunkCount(0),
      m_nChunksArrived(0)
{
}

CGroupUpdateManager::~CGroupUpdateManager()
{
    Cleanup();
}

void CGroupUpdateManager::ReadUpdateTime()
{
    m_nUpdateDate = 0;
    m_nUpdateTime = 0;
    std::string bytes;
    if (!ReadWholeFile(kUpdateTimeFile, bytes)) return;
    // The first line only; a file of more than a short line is not a time.
    const size_t nEnd = bytes.find_first_of("\r\n");
    CString strLine(bytes.substr(0, std::min<size_t>(nEnd == std::string::npos ? bytes.size() : nEnd, 64)));
    int nDate = 0, nTime = 0;
    if (!ParseUpdateTime(strLine, nDate, nTime)) return;
    m_nUpdateDate = nDate;
    m_nUpdateTime = nTime;
}

void CGroupUpdateManager::SendUpdateRequest()
{
    CViewServices* pView = GetViewServices();
    if (!pView || !pView->HasMainFrame()) return;
    CQuoteServerSocket* pSocket = pView->GetDataSocket();
    if (!pSocket) return;
    m_pView = pView;
    ReadUpdateTime();
    CSockData* pData = pSocket->GetSockData(GROUP_UPDATE_SERIAL);
    if (!pData) {
        pData = new CSockData;
        pData->m_header.dwSerial = GROUP_UPDATE_SERIAL;
        pSocket->AddSockData(pData);
    }
    // These two values go in the machine's own (little-endian) order.
    WriteLe32(pData->m_pBody, m_nUpdateDate);
    WriteLe32(pData->m_pBody + 4, m_nUpdateTime);
    pData->m_header.dwSerial = GROUP_UPDATE_SERIAL;
    pData->m_header.wType = 11259;
    pData->m_nBodyLen = 8;
    pSocket->SendSockData(GROUP_UPDATE_SERIAL);
    m_bRequested = TRUE;
    m_nState = STATE_REQUESTED;
}

void CGroupUpdateManager::InRecvGroupUpdateTimeData(const BYTE* pMessage, int nLength)
{
    m_nState = STATE_RECEIVING;
    if (!pMessage || nLength < REQ_HEADER_SIZE + GROUP_CHUNK_HEADER) {
        Finish();
        return;
    }
    const BYTE* pBody = pMessage + REQ_HEADER_SIZE;
    const int nBody = nLength - REQ_HEADER_SIZE;
    const int32_t nFirst = ReadLe32(pBody);
    const DWORD nTotal = static_cast<DWORD>(ReadLe32(pBody + 8));
    const int32_t nChunks = ReadLe32(pBody + 12);
    const int32_t nChunk = ReadLe32(pBody + 16);
    const int32_t nBytes = ReadLe32(pBody + 20);
    if (nFirst <= 0 || nChunks <= 0 || nChunks > MAX_GROUP_CHUNKS) {
        Finish();
        return;
    }
    if (m_nChunkCount == 0) {
        // The package size must be one a package can have. The buffer grows
        // with the bytes that arrive, never to what a header only announces.
        if (nTotal == 0 || nTotal > MAX_GROUP_PACKAGE) {
            Finish();
            return;
        }
        m_nTotal = nTotal;
        m_pData.clear();
        m_nReceived = 0;
        m_nChunkCount = nChunks;
        m_chunksSeen.assign(static_cast<size_t>(nChunks), false);
        m_nChunksArrived = 0;
    }
    // Every chunk must speak of the same package; its bytes must be in the
    // message and fit the room left; each number comes once.
    if (nChunk < 1 || nChunk > m_nChunkCount || nChunks != m_nChunkCount || nTotal != m_nTotal || nBytes < 0 ||
        nBytes > nBody - GROUP_CHUNK_HEADER || static_cast<DWORD>(nBytes) > m_nTotal - m_nReceived ||
        m_chunksSeen[static_cast<size_t>(nChunk - 1)]) {
        Finish();
        return;
    }
    // Chunks are placed in the order they arrive.
    m_pData.insert(m_pData.end(), pBody + GROUP_CHUNK_HEADER, pBody + GROUP_CHUNK_HEADER + nBytes);
    m_nReceived += static_cast<DWORD>(nBytes);
    m_chunksSeen[static_cast<size_t>(nChunk - 1)] = true;
    ++m_nChunksArrived;
    if (m_pView) m_pView->SetGroupUpdateBytes(static_cast<int>(m_nReceived));
    if (m_nChunksArrived < m_nChunkCount) return;
    // Every chunk has come: the package is whole only when its bytes add up.
    if (m_nReceived != m_nTotal) {
        Finish();
        return;
    }
    m_nState = STATE_COMPLETE;
    m_installedClasses.clear();
    if (WritePackage() && UnpackPackage()) m_nState = STATE_UNPACKED;
    // The new list's names and codes; the day's quotes stay as the server
    // gave them.
    m_pTables->LoadStockList(TRUE);
    // Every screen that shows the package's sectors, their index lists or
    // the sector indexes' names follows the new files at once.
    if (m_nState == STATE_UNPACKED) {
        for (const CString& strClass : m_installedClasses) {
            SectorChange change;
            change.strClass = strClass;
            AnnounceSectorChange(change);
        }
    }
    Finish();
}

BOOL CGroupUpdateManager::WritePackage()
{
    const std::string_view bytes(reinterpret_cast<const char*>(m_pData.data()), m_pData.size());
    if (!SaveFileAtomically(kPackageFile, bytes)) return FALSE;
    m_nState = STATE_WRITTEN;
    return TRUE;
}

BOOL CGroupUpdateManager::UnpackPackage()
{
    const CString strApp = GetAppFolder();
    // The mark goes to the disk before Group changes: from here a kill or a
    // power cut leaves the next start to put the whole package in place
    // (FinishGroupUpdate), so no class is left with some of each day's files.
    std::string package;
    if (!ReadPlainFile(strApp + kPackageFile, package, MAX_GROUP_PACKAGE)) return FALSE;
    if (!SaveFileAtomically(strApp + kInstallMarkFile, InstallMarkOf(package))) return FALSE;
    return InstallPackage(strApp, &m_installedClasses);
}

BOOL CGroupUpdateManager::DeleteFolder(const CString& strPath)
{
    if (strPath.IsEmpty() || !FolderExists(strPath)) return FALSE;
    for (const CString& strName : ListFolder(strPath, "*", LIST_FOLDERS)) DeleteFolder(strPath + "\\" + strName);
    for (const CString& strName : ListFolder(strPath, "*", LIST_FILES)) DeleteFile(strPath + "\\" + strName);
    return RemoveDirectory(strPath);
}

void CGroupUpdateManager::Finish()
{
    if (m_pView) m_pView->OnGroupUpdateDone();
    m_nState = STATE_FINISHED;
    Cleanup();
}

void CGroupUpdateManager::Cancel()
{
    if (m_bRequested && m_pView) {
        // The view may have gone; the registered one owns the socket.
        CViewServices* pView = GetViewServices();
        CQuoteServerSocket* pSocket = pView == m_pView ? pView->GetDataSocket() : nullptr;
        if (pSocket) {
            if (CSockData* pData = pSocket->GetSockData(GROUP_UPDATE_SERIAL)) {
                pData->m_header.wType = 0;
                pData->m_header.dwBodyLen = 0;
                pData->m_nBodyLen = 0;
                pSocket->SendSockData(GROUP_UPDATE_SERIAL);
            }
        }
    }
    m_bRequested = FALSE;
}

void CGroupUpdateManager::Cleanup()
{
    Cancel();
    std::vector<BYTE>().swap(m_pData);
    m_nTotal = 0;
    m_nReceived = 0;
    m_chunksSeen.clear();
    m_nChunkCount = 0;
    m_nChunksArrived = 0;
}

void CGroupUpdateManager::GetProgress(int& nState, DWORD& nReceived, DWORD& nTotal) const
{
    nState = m_nState;
    nReceived = m_nReceived;
    nTotal = m_nTotal;
}
