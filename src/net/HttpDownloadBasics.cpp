// The company-basics file (getfile "GSJB") into the stock records, the
// version package (GetNewVersion) into Update\, and the two database imports,
// which find the system's database never opened.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/LzssCodec.h"
#include "net/DbImportStep.h"
#include "net/DownloadJob.h"
#include "net/HttpDownloadWorker.h"
#include "platform/File.h"
#include "platform/Profile.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"

namespace {

// Relative to the application folder: CompanyBasicsThread puts GetAppFolder() in front of it.
constexpr char kBasicsFile[] = "temp\\gsjb.txt";
constexpr int kVersionMagic = 344;
// Packages larger than this are not taken.
constexpr int kMaxPackage = 64 * 1024 * 1024;
// An entry head is the name field of 260 bytes followed by a 4-byte content length, 264 in all;
// the content follows directly.
constexpr int kEntryHead = 264;
constexpr int kEntryName = 260;
constexpr char kProgramVersion[] = "3.00";

// Multiplies before dividing, so the fraction is cut only once: 1 of 3 gives 33. A total of zero
// gives 0 instead of a division by zero.
int Percent(LONGLONG nDone, LONGLONG nTotal)
{
    return nTotal > 0 ? static_cast<int>(nDone * 100 / nTotal) : 0;
}

// pszMessage is a format string that must take exactly one int, the percentage. The position is in
// units of 1024 bytes, so callers must set the range in the same unit: 5000 bytes give 4.
void ShowBytes(CHttpWorker& worker, const char* pszState, const char* pszMessage, LONGLONG nDone, LONGLONG nTotal)
{
    CString strText;
    strText.Format(pszMessage, Percent(nDone, nTotal));
    worker.SetMessage(strText);
    worker.SetState(pszState);
    worker.SetPos(static_cast<int>(nDone / 1024));
}

// The next field of a line: up to the next blank, or the rest.
CString NextField(const CString& strLine, int& nPos, BOOL& bMore)
{
    // A position one past the length marks the line as used up. "a b" gives "a" with nPos 2 and
    // bMore TRUE, then "b" with nPos 4 and bMore FALSE; a further call gives an empty field. Two
    // blanks in a row, or one at the end, yield an empty field that still counts.
    if (nPos > strLine.GetLength()) {
        bMore = FALSE;
        return CString();
    }
    const int nBlank = strLine.Find(' ', nPos);
    CString strField;
    if (nBlank < 0) {
        strField = strLine.Mid(nPos);
        nPos = strLine.GetLength() + 1;
        bMore = FALSE;
    } else {
        strField = strLine.Mid(nPos, nBlank - nPos);
        nPos = nBlank + 1;
        bMore = TRUE;
    }
    return strField;
}

}  // namespace

// One line of the company-basics file into its stock record (exposed for
// the tests through the worker's behaviour).
void ApplyCompanyBasicsLine(const CString& strLine)
{
    int nPos = 0;
    BOOL bMore = TRUE;
    const CString strCode = NextField(strLine, nPos, bMore);
    // Drops empty lines and lines whose first field is too short to be a code.
    if (strCode.GetLength() < 6) return;
    int nFullCode = std::atoi(strCode);
    // The comparison is by text, not by number: "000001" sorts below "500000" and becomes 1000001,
    // while "600000" stays 600000. FindStock expects this full code.
    if (strCode.Compare("500000") < 0) nFullCode += 1000000;
    CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    if (!pGoods) return;
    float fValues[4] = {};
    int nValues = 0;
    // nValues counts the fields really present, so a short line leaves the stock's remaining
    // figures as they were. An empty field does count, and is stored as 0.
    for (; nValues < 4 && bMore; ++nValues) fValues[nValues] = static_cast<float>(std::atof(NextField(strLine, nPos, bMore)));
    CString strText1, strText2;
    // The flags tell a missing field from an empty one: a missing text keeps the old value, an
    // empty one overwrites it.
    BOOL bText1 = FALSE, bText2 = FALSE;
    // The field after the four figures is read only to step over it.
    if (bMore) NextField(strLine, nPos, bMore);
    if (bMore) {
        strText1 = NextField(strLine, nPos, bMore);
        bText1 = TRUE;
        if (bMore && strText1.GetLength() > 63) strText1 = strText1.Left(63);
    }
    if (bMore) {
        strText2 = NextField(strLine, nPos, bMore);
        bText2 = TRUE;
    }
    // Taken after the parsing, so the lock is held just for the assignments and other holders of
    // it never see a half-updated record.
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    float* const pTargets[4] = {&pGoods->m_fTotalShares, &pGoods->m_fFloatShares, &pGoods->m_fEps,
                                &pGoods->m_fNavPerShare};
    for (int i = 0; i < nValues; ++i) *pTargets[i] = fValues[i];
    if (bText1) pGoods->m_strBasicText = strText1;
    if (bText2) pGoods->m_strAdvice = strText2;
}

// Downloads the file first and applies it line by line afterwards. Each failure on the way returns
// before the parsing, so stock records change only from a file that arrived whole.
void CompanyBasicsThread(CHttpWorker& worker)
{
    const CHttpSession session = worker.MakeSession("My Session");
    CString strQuery;
    strQuery.Format("isapidll\\download.dll?getfile&%s&%s&%s&%s", "GSJB", "1000001", worker.m_strUser.GetString(),
                    worker.m_strPassword.GetString());
    CHttpRequest request;
    if (!request.Open(session, worker.MakeQueryUrl(strQuery)) || request.GetStatusCode() != 200) return;
    LONGLONG nLength = 0;
    // The announced length is required because it is the measure of completeness further down.
    if (!request.GetContentLength(nLength) || nLength == 0 || nLength > DOWNLOAD_MAX_TEXT_FILE) return;
    const CString strPath = GetAppFolder() + kBasicsFile;
    MakeSureDirectoryPathExists(strPath);
    // Written beside the file and put in its place only when whole.
    CFile file;
    CString strPart;
    if (!OpenTempFileBeside(file, strPath, strPart)) return;
    worker.SetRange(0, static_cast<int>(nLength / 1024));
    BYTE buf[2048];
    LONGLONG nReceived = 0;
    for (;;) {
        const int n = request.Read(buf, sizeof(buf));
        if (n <= 0) break;
        // More than announced is a broken reply: not read on, not kept.
        if (nReceived + n > nLength || !file.Write(buf, static_cast<UINT>(n))) {
            // -1 can never equal nLength, so the check after the loop deletes the part file.
            nReceived = -1;
            break;
        }
        nReceived += n;
        ShowBytes(worker, "正在下载公司基本", "下载公司基本,已下载了%2d%%.", nReceived, nLength);
        // A read that does not fill the buffer is taken as the end of the reply; whether it was
        // the real end is decided by the length check below.
        if (n < static_cast<int>(sizeof(buf))) break;
    }
    file.Close();
    // The conditions run in order, so the move is tried only when the request did not fail and the
    // length matches. The file is closed before it is moved or deleted.
    if (request.IsFailed() || nReceived != nLength || !MoveFileReplace(strPart, strPath)) {
        DeleteFile(strPart);
        return;
    }
    std::string text;
    if (!ReadWholeFile(strPath, text)) return;
    size_t nAt = 0;
    while (nAt < text.size()) {
        size_t nEnd = text.find('\n', nAt);
        // A last line without a line feed runs to the end of the text; nAt then becomes size + 1,
        // which ends the loop.
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string line = text.substr(nAt, nEnd - nAt);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
        nAt = nEnd + 1;
        ApplyCompanyBasicsLine(CString(line));
    }
}

// Reads a head of three 32-bit values, then the whole package into memory, and unpacks it only
// once complete. A refused head or a short package returns without a notification.
void NewVersionThread(CHttpWorker& worker)
{
    char szEdition[101] = {};
    GetPrivateProfileString("Version", "VerType", "股票Pellan版", szEdition, sizeof(szEdition), "TVORK.ini");
    const CHttpSession session = worker.MakeSession("My Session");
    CString strQuery;
    strQuery.Format("isapidll\\download.dll?GetNewVersion?%s,%.2f,%ld", szEdition, std::atof(kProgramVersion), 0L);
    CHttpRequest request;
    if (!request.Open(session, worker.MakeQueryUrl(strQuery)) || request.GetStatusCode() != 200) return;
    int32_t nMagic = 0, nMark = 0, nPackage = 0;
    if (!ReadReplyLong(request, nMagic) || !ReadReplyLong(request, nMark) || !ReadReplyLong(request, nPackage)) return;
    // The size is checked before the allocation: a negative value would turn into a huge size_t.
    if (nMagic != kVersionMagic || nMark != -1 || nPackage <= 0 || nPackage > kMaxPackage) return;
    CreateDirectory("update");
    worker.SetRange(0, nPackage / 1024);
    std::unique_ptr<BYTE[]> package(new BYTE[static_cast<size_t>(nPackage)]);
    int nReceived = 0;
    while (nReceived < nPackage) {
        // The last read asks just for the remainder, so a package of 5000 bytes is read as 2048,
        // 2048 and 904.
        const int nWant = nPackage - nReceived < 2048 ? nPackage - nReceived : 2048;
        const int n = request.Read(package.get() + nReceived, static_cast<UINT>(nWant));
        if (n <= 0) break;
        nReceived += n;
        ShowBytes(worker, "正在下载软件更新数据", "下载软件更新数据,已下载了%2d%%.", nReceived, nPackage);
        if (n < nWant) break;
    }
    request.Close();
    // A package that did not arrive whole is dropped.
    if (nReceived < nPackage) return;
    CLzssCodec codec;
    std::unique_ptr<BYTE[]> unpacked;
    UINT nUnpacked = 0;
    if (!codec.Decompress(package.get(), static_cast<UINT>(nPackage), unpacked, nUnpacked)) return;
    package.reset();
    if (nUnpacked < 2) return;
    // The entry count is two bytes, low byte first: 0x02 0x01 means 2 + 256 = 258 entries.
    const int nEntries = unpacked[0] | (unpacked[1] << 8);
    UINT nAt = 2;
    for (int i = 0; i < nEntries; ++i) {
        // nAt never exceeds nUnpacked, because each advance is checked first; this unsigned
        // subtraction therefore cannot wrap. Keep the checks ahead of the additions.
        if (nUnpacked - nAt < static_cast<UINT>(kEntryHead)) break;
        const char* pName = reinterpret_cast<const char*>(unpacked.get() + nAt);
        // A name may fill all 260 bytes without a terminating zero, so its length is bounded by
        // the field.
        const CString strName(pName, static_cast<int>(strnlen(pName, kEntryName)));
        UINT nContent = 0;
        // Copied rather than read through a pointer, since an entry can start at an unaligned
        // offset.
        std::memcpy(&nContent, unpacked.get() + nAt + kEntryName, 4);
        nAt += kEntryHead;
        // Every entry length comes from the package: one that runs past it
        // ends the unpacking.
        if (nContent > nUnpacked - nAt) break;
        // An entry with a refused name is not saved, but its content is still stepped over below,
        // so the entries after it are read from the right place.
        if (IsSafeRelativePath(strName)) {
            const CString strTarget = "Update\\" + strName;
            MakeSureDirectoryPathExists(strTarget);
            SaveFileAtomically(strTarget,
                               std::string_view(reinterpret_cast<const char*>(unpacked.get() + nAt), nContent));
        }
        nAt += nContent;
    }
    worker.NotifyNewVersion();
}

namespace {

// The import's texts, progress and messages go to the download dialog; its
// messages are shown on the dialog's thread, where boxes can be shown.
class CWorkerDisplay : public CDbImportDisplay
{
public:
    explicit CWorkerDisplay(CHttpWorker& worker) : m_worker(worker) {}
    void SetStateText(const CString& strText) override { m_worker.SetState(strText); }
    void SetMessageText(const CString& strText) override { m_worker.SetMessage(strText); }
    void SetProgressRange(int nLower, int nUpper) override { m_worker.SetRange(nLower, nUpper); }
    void SetProgressPos(int nPos) override { m_worker.SetPos(nPos); }
    void ShowMessage(const CString& strText) override { m_worker.Message(strText); }

private:
    // Borrowed, not owned: the worker must outlive the display.
    CHttpWorker& m_worker;
};

// What an import step reads when it starts: the login, the data server, the
// application folder and the trading date.
DbImportStepParams MakeImportParams(CHttpWorker& worker, CDbImportDisplay& display)
{
    DbImportStepParams params;
    // The application holds no open database.
    params.pDatabase = nullptr;
    params.strServer = worker.m_strServer;
    params.nPort = GetHttpServerPort();
    params.strUser = worker.m_strUser;
    params.strPassword = worker.m_strPassword;
    params.strAppDir = GetAppFolder();
    {
        // The inner block releases the data lock as soon as the date is copied, so it is not held
        // while the import runs.
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        params.nTradeDate = GetDataTables().m_nTradeDate;
    }
    // Only the address is stored, so the display must live as long as the parameters are used.
    params.pDisplay = &display;
    return params;
}

}  // namespace

// The display lives in this frame, so the pointer to it in the parameters is valid only until this
// procedure returns.
void HolderImportProc(CHttpWorker& worker)
{
    CWorkerDisplay display(worker);
    RunHolderImport(MakeImportParams(worker, display));
}

// Follows the same pattern as HolderImportProc but builds its own parameters, so the trading date
// is read anew for each import.
void MainForceImportProc(CHttpWorker& worker)
{
    CWorkerDisplay display(worker);
    RunMainForceImport(MakeImportParams(worker, display));
}
