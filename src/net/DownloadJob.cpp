/*
 * Holds the common base of the download steps, the stock code step in full, and the constructors
 * of the other kinds. InitStep gives a job its kind and a fresh serial; Build then asks the
 * virtual BuildBody for the body and passes on to CSockData. Replies come back through OnReply,
 * where a step updates its totals and sets its status to running or done.
 */
#include "net/DownloadJob.h"

#include <cstring>

#include "data/DataTables.h"
#include "data/Goods.h"

namespace {

// The reply head is three 2-byte fields: total, done and entry count. An entry takes 12 bytes, a
// 4-byte full code followed by the name.
constexpr int kStockCodeHead = 6;
constexpr int kStockCodeEntry = 12;

}  // namespace

CDownloadJob::CDownloadJob() = default;

CDownloadJob::~CDownloadJob() = default;

void CDownloadJob::InitStep(WORD wType)
{
    m_wKind = wType;
    m_header.dwSerial = static_cast<DWORD>(GetDataTables().NextRequestSerial());
    m_header.wType = wType;
}

void CDownloadJob::OnReply(const BYTE* pBody, short nLength)
{
    CSockData::OnReply(pBody, nLength);
}

int CDownloadJob::BuildBody(BYTE*)
{
    return 0;
}

short CDownloadJob::Build(BYTE* pDst)
{
    // BuildBody runs only while the header still carries the type InitStep set; with another type
    // the request goes out with body length 0. The length must be set before the base class builds
    // the packet.
    m_nBodyLen = m_header.wType == m_wKind ? static_cast<short>(BuildBody(m_pBody)) : 0;
    return CSockData::Build(pDst);
}

CString CDownloadJob::GetTitle() const
{
    return "正在下载...";
}

CString CDownloadJob::GetProgressText() const
{
    return "正在下载...";
}

short CDownloadJob::GetTotal() const
{
    return static_cast<short>(m_nTotal & 0xFFFF);
}

short CDownloadJob::GetDone() const
{
    return static_cast<short>(m_nDone & 0xFFFF);
}

// A type not listed gives FALSE, as JOB_STOCK_CODES and JOB_SECTOR_LIST do, so a new HTTP kind has
// to be added here.
BOOL CDownloadJob::IsHttpKind(WORD wType)
{
    switch (wType) {
    case JOB_STOCK_INFO:
    case JOB_NEWS:
    case JOB_TODAY_TREND:
    case JOB_ANNUAL_REPORT:
    case JOB_BASE_INFO:
    case JOB_DAY_BARS:
    case JOB_UPDATE_CHECK:
    case JOB_HOLDER:
    case JOB_MAIN_FORCE:
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------

CStockCodeJob::CStockCodeJob()
{
    InitStep(JOB_STOCK_CODES);
}

int CStockCodeJob::BuildBody(BYTE* pDst)
{
    WORD wCount = static_cast<WORD>(GetDataTables().GetStockCount());
    return PutNetField(pDst, &wCount, 2);
}

void CStockCodeJob::OnReply(const BYTE* pBody, short nLength)
{
    // A reply too short for its head changes neither the totals nor the status.
    if (!pBody || nLength < kStockCodeHead) return;
    WORD wTotal = 0, wDone = 0;
    short nCount = 0;
    GetNetField(&wTotal, pBody, 2);
    GetNetField(&wDone, pBody + 2, 2);
    GetNetField(&nCount, pBody + 4, 2);
    m_nTotal = wTotal;
    m_nDone = wDone;
    if (nCount < 0) nCount = 0;
    // Only the entries that lie wholly inside the body are read.
    const int nFit = (nLength - kStockCodeHead) / kStockCodeEntry;
    // With nLength 30, nFit is (30 - 6) / 12 = 2, so an announced count of 5 still reads two
    // entries.
    const int nEntries = nCount < nFit ? nCount : nFit;
    for (int i = 0; i < nEntries; ++i) {
        const BYTE* p = pBody + kStockCodeHead + i * kStockCodeEntry;
        DWORD dwFullCode = 0;
        GetNetField(&dwFullCode, p, 4);
        // The full code is market * 1000000 + code: 1600000 splits into market 1 and code 600000.
        const int nMarket = static_cast<int>(dwFullCode / 1000000);
        if (nMarket != MARKET_SH && nMarket != MARKET_SZ) continue;
        CGoods* pGoods = GetDataTables().FindStock(static_cast<int>(dwFullCode));
        const BOOL bNew = pGoods == nullptr;
        if (bNew) {
            pGoods = new CGoods;
            pGoods->m_cMarket = static_cast<signed char>(nMarket);
            pGoods->m_nCode = static_cast<int>(dwFullCode % 1000000);
            pGoods->InitRecord();
        }
        pGoods->SetName(reinterpret_cast<const char*>(p + 4), GOODS_NAME_SIZE);
        pGoods->SetTypeMask();
        // The list keeps the new object unless AddStock returns a negative value; then it is
        // deleted here. A stock already held only gets its name and type mask renewed.
        if (bNew && GetDataTables().AddStock(pGoods) < 0) delete pGoods;
    }
    // With total 500 and 100 entries announced, done 300 keeps the job running and done 400 ends
    // it.
    m_byStatus = nCount + m_nDone < m_nTotal ? JOB_STATUS_RUNNING : JOB_STATUS_DONE;
}

// ---------------------------------------------------------------------------

CStockInfoJob::CStockInfoJob()
{
    InitStep(JOB_STOCK_INFO);
}

// Derived kinds pass their type through here, so InitStep runs once and takes one serial per job.
CStockInfoJob::CStockInfoJob(WORD wType)
{
    InitStep(wType);
}

CTodayTrendJob::CTodayTrendJob() : CStockInfoJob(JOB_TODAY_TREND) {}

CBaseInfoJob::CBaseInfoJob() : CStockInfoJob(JOB_BASE_INFO) {}

CAnnualReportJob::CAnnualReportJob() : CStockInfoJob(JOB_ANNUAL_REPORT) {}

CDayBarJob::CDayBarJob() : CStockInfoJob(JOB_DAY_BARS) {}

CNewsJob::CNewsJob()
{
    InitStep(JOB_NEWS);
}

CSectorListJob::CSectorListJob()
{
    InitStep(JOB_SECTOR_LIST);
}

CUpdateCheckJob::CUpdateCheckJob()
{
    InitStep(JOB_UPDATE_CHECK);
}

CHolderJob::CHolderJob()
{
    InitStep(JOB_HOLDER);
}

CMainForceJob::CMainForceJob()
{
    InitStep(JOB_MAIN_FORCE);
}

float RoundToDecimals(float fValue, short nDigits)
{
    float fScale;
    if (nDigits == 2)
        fScale = 100.0f;
    else if (nDigits == 3)
        fScale = 1000.0f;
    else
        return 0.0f;
    // For 1.236 and two digits, 123.6 + 0.5 is cut to 124 and gives 1.24. Digit counts other than
    // 2 and 3 have already returned 0.
    return static_cast<float>(static_cast<long long>(fValue * fScale + 0.5f)) / fScale;
}
