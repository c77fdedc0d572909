// The per-stock file operations of the HTTP data server: company information
// texts (GetTXTFiles), annual reports (GetNBFiles) and day or five-minute
// bars (CheckUser, GetDayData1), fetched in batches of 100 codes.
#include <cstring>
#include <memory>

#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "net/HttpDownloadWorker.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"

namespace {

constexpr int kBarSize = static_cast<int>(sizeof(BarFileRecord));
// Bars merged per call (the merge takes a 16-bit count).
constexpr int kBarsPerMerge = 4096;

struct CStockFileKind
{
    const char* pszOperation;
    const char* pszMessage;
    const char* pszState;
    CString (CGoods::*pfnPath)() const;
};

const CStockFileKind kInfoFiles = {"GetTXTFiles", "下载个股资料 共有%d个股票,已下载了%d个.", "正在下载 %s %06ld 个股资料...",
                                   &CGoods::GetInfoTextPath};
const CStockFileKind kAnnualReports = {"GetNBFiles", "下载年报 共有%d个股票,已下载了%d个.", "正在下载 %s %06ld 年报...",
                                       &CGoods::GetInfoPdfPath};

void ShowEntry(CHttpWorker& worker, const char* pszMessage, const char* pszState, CGoods* pGoods, int nCount,
               int nPos)
{
    CString strText;
    strText.Format(pszMessage, nCount, nPos);
    worker.SetMessage(strText);
    strText.Format(pszState, pGoods->GetName().GetString(), static_cast<long>(pGoods->m_nCode));
    worker.SetState(strText);
    worker.SetPos(nPos);
}

// One reply of GetTXTFiles or GetNBFiles; FALSE when the step must end (no
// rights, or the connection failed).
BOOL ReadFileEntries(CHttpWorker& worker, const CStockFileKind& kind, CHttpRequest& request, int nBatch,
                     int nCount)
{
    int32_t nAnswer = 0;
    if (!ReadReplyLong(request, nAnswer)) return !request.IsFailed();
    if (nAnswer == 0) return TRUE;
    if (nAnswer == 1) {
        worker.Message("您没有访问权限!");
        return FALSE;
    }
    for (int i = 0; i < HTTP_BATCH_CODES && !worker.IsStopped(); ++i) {
        int32_t nFullCode = 0, nLength = 0;
        if (!ReadReplyLong(request, nFullCode) || !ReadReplyLong(request, nLength) || nLength <= 0 ||
            nLength > DOWNLOAD_MAX_TEXT_FILE)
            break;
        CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        if (!pGoods) {
            if (!SkipReply(request, nLength)) break;
            continue;
        }
        ShowEntry(worker, kind.pszMessage, kind.pszState, pGoods, nCount, nBatch * HTTP_BATCH_CODES + i);
        BOOL bComplete = FALSE;
        if (!CopyReplyToFile(request, (pGoods->*kind.pfnPath)(), nLength, bComplete) || !bComplete) break;
    }
    return !request.IsFailed();
}

void StockFilesThread(CHttpWorker& worker, const CStockFileKind& kind)
{
    const std::vector<int> codes = worker.SelectCodes(FALSE);
    if (!worker.IsLoggedIn()) {
        worker.Message("请先登录!");
        return;
    }
    if (codes.empty()) return;
    const int nCount = static_cast<int>(codes.size());
    worker.SetRange(0, nCount);
    const CHttpSession session = worker.MakeSession("My Session");
    const std::vector<CString> batches = CHttpWorker::MakeBatches(codes);
    for (size_t b = 0; b < batches.size() && !worker.IsStopped(); ++b) {
        CString strQuery;
        strQuery.Format("isapidll\\download.dll?%s&%s&%s&%s", kind.pszOperation, batches[b].GetString(),
                        worker.m_strUser.GetString(), worker.m_strPassword.GetString());
        CHttpRequest request;
        // No reply at all is the network failure that ends the step.
        if (!request.Open(session, worker.MakeQueryUrl(strQuery))) return;
        if (request.GetStatusCode() != 200) continue;
        if (!ReadFileEntries(worker, kind, request, static_cast<int>(b), nCount)) return;
    }
}

// The day a bar belongs to: the date of a day bar, the MMDD of a five-minute
// bar's MMDDhhmm.
int32_t BarDay(const BarFileRecord& bar, BOOL bDayBars)
{
    return bDayBars ? bar.m_nDate : bar.m_nDate / 10000;
}

void WriteBars(CGoods* pGoods, const BarFileRecord* pBars, int nCount, BOOL bDayBars)
{
    if (nCount <= 0) return;
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    const CString strPath = bDayBars ? pGoods->GetHisDayFilePath(1) : pGoods->GetHisMinFilePath(6);
    MakeSureDirectoryPathExists(strPath);
    pGoods->MergeBarFile(strPath, pBars, static_cast<short>(nCount), bDayBars ? 1 : 0, 0);
}

// One stock's bars: read in slices and merged into its bar file under the
// data lock. A merge replaces every day its bars cover, so while more bars
// follow a slice stops before its last day, whose bars open the next slice.
// FALSE when the reply ended early (what came is merged).
BOOL MergeBars(CHttpRequest& request, CGoods* pGoods, int nBars, BOOL bDayBars)
{
    std::unique_ptr<BarFileRecord[]> bars(new BarFileRecord[kBarsPerMerge]);
    int nHeld = 0;
    while (nBars > 0) {
        const int nWant = nBars < kBarsPerMerge - nHeld ? nBars : kBarsPerMerge - nHeld;
        const int nRead = request.Read(bars.get() + nHeld, static_cast<UINT>(nWant * kBarSize));
        const BOOL bComplete = nRead == nWant * kBarSize;
        nBars = bComplete ? nBars - nWant : 0;
        const int nCount = nHeld + (nRead > 0 ? nRead / kBarSize : 0);
        int nMerge = nCount;
        if (nBars > 0) {
            const int32_t nLastDay = BarDay(bars[nCount - 1], bDayBars);
            while (nMerge > 0 && BarDay(bars[nMerge - 1], bDayBars) == nLastDay) --nMerge;
            // A day longer than a slice (no such day is sent) goes as it is.
            if (nMerge == 0) nMerge = nCount;
        }
        WriteBars(pGoods, bars.get(), nMerge, bDayBars);
        nHeld = nCount - nMerge;
        std::memmove(bars.get(), bars.get() + nMerge, static_cast<size_t>(nHeld) * sizeof(BarFileRecord));
        if (!bComplete) return FALSE;
    }
    return TRUE;
}

}  // namespace

void StockInfoThread(CHttpWorker& worker)
{
    StockFilesThread(worker, kInfoFiles);
}

void AnnualReportThread(CHttpWorker& worker)
{
    StockFilesThread(worker, kAnnualReports);
}

void DayBarThread(CHttpWorker& worker)
{
    if (!worker.IsLoggedIn()) {
        worker.Message("密码不正确, 请先登录!");
        return;
    }
    const CHttpSession session = worker.MakeSession("My Session");
    {
        CString strQuery;
        strQuery.Format("isapidll\\download.dll?CheckUser&%s&%s", worker.m_strUser.GetString(),
                        worker.m_strPassword.GetString());
        CHttpRequest request;
        if (!request.Open(session, worker.MakeQueryUrl(strQuery))) {
            worker.Message("密码不正确, 请先登录!");
            return;
        }
        if (request.GetStatusCode() != 200) {
            worker.Message("网络出现错误,请稍后再试!");
            return;
        }
        int32_t nAnswer = 0;
        if (!ReadReplyLong(request, nAnswer) || nAnswer == 0) {
            worker.Message("密码不正确, 请先登录!");
            return;
        }
    }
    const std::vector<int> codes = worker.SelectCodes(FALSE);
    if (codes.empty()) return;
    const int nCount = static_cast<int>(codes.size());
    worker.SetRange(0, nCount);
    const BOOL bDayBars = worker.m_params.bDayBars != 0;
    const char* pszMessage = bDayBars ? "下载日线数据 共有%d个股票,已下载了%d个." : "下载5分钟数据 共有%d个股票,已下载了%d个.";
    const char* pszState = bDayBars ? "正在下载 %s %06ld 日线数据..." : "正在下载 %s %06ld 5分钟数据...";
    const std::vector<CString> batches = CHttpWorker::MakeBatches(codes);
    for (size_t b = 0; b < batches.size() && !worker.IsStopped(); ++b) {
        if (batches[b].IsEmpty()) continue;
        CString strQuery;
        strQuery.Format("isapidll\\download.dll?GetDayData1&%s&%d&%d&%d", batches[b].GetString(),
                        worker.m_params.nFromDate, worker.m_params.nToDate, bDayBars ? 1 : 0);
        CHttpRequest request;
        if (!request.Open(session, worker.MakeQueryUrl(strQuery))) return;
        if (request.GetStatusCode() != 200) continue;
        int32_t nSkipped = 0;
        if (!ReadReplyLong(request, nSkipped)) {
            if (request.IsFailed()) return;
            continue;
        }
        for (int i = 0; i < HTTP_BATCH_CODES && !worker.IsStopped(); ++i) {
            int32_t nFullCode = 0, nBars = 0;
            // No more bars than a file keeps: a longer run is a broken reply.
            if (!ReadReplyLong(request, nFullCode) || !ReadReplyLong(request, nBars) || nBars <= 0 ||
                nBars > BAR_FILE_MAX_RECORDS)
                break;
            CGoods* pGoods = GetDataTables().FindStock(nFullCode);
            if (!pGoods) {
                if (!SkipReply(request, static_cast<LONGLONG>(nBars) * kBarSize)) break;
                continue;
            }
            ShowEntry(worker, pszMessage, pszState, pGoods, nCount, static_cast<int>(b) * HTTP_BATCH_CODES + i);
            if (!MergeBars(request, pGoods, nBars, bDayBars)) break;
        }
        if (request.IsFailed()) return;
    }
}
