#include "data/IndexDayData.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/Goods.h"
#include "platform/File.h"
#include "platform/Message.h"
#include "platform/SystemPath.h"

namespace {
// wParam: the day-file flag, lParam: the period.
constexpr UINT WM_INDEX_RELOAD = WM_USER + 1;
}  // namespace

class CIndexDayData::CReloadTarget : public CMessageTarget
{
public:
    explicit CReloadTarget(CIndexDayData* pStore) : m_pStore(pStore) {}

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INDEX_RELOAD)
            m_pStore->LoadNow(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }

private:
    CIndexDayData* m_pStore;
};

CIndexDayData::CIndexDayData()
    : m_pReload(std::make_unique<CReloadTarget>(this)), m_ownerThread(std::this_thread::get_id())
{
    CreateCalcs();
}

// Destroying the target drops the reloads still queued for it.
CIndexDayData::~CIndexDayData()
{
    m_pReload.reset();
    delete[] m_pBars;
}

int CIndexDayData::GetPackedCounts() const
{
    // Ten bits each; larger counts wrap instead of overflowing.
    return static_cast<int>(static_cast<uint32_t>(m_nUpCount) + static_cast<uint32_t>(m_nDownCount) * 1024u +
                            static_cast<uint32_t>(m_nFlatCount) * 1048576u);
}

void CIndexDayData::Load(int bDayFile, int n)
{
    if (std::this_thread::get_id() == m_ownerThread) {
        LoadNow(bDayFile, n);
        return;
    }
    // A download worker merged the index's file: the UI thread reads these
    // bars without a lock, so the reload runs there.
    m_pReload->PostMessage(WM_INDEX_RELOAD, static_cast<WPARAM>(bDayFile), static_cast<LPARAM>(n));
}

void CIndexDayData::LoadNow(int bDayFile, int n)
{
    // Read and convert outside the lock; only the swap is guarded.
    std::vector<BarFileRecord> records;
    bool bOpened = false;
    if (CGoods* pGoods = GetDataTables().FindStock(m_nFullCode)) {
        CFile file;
        const CString strPath = bDayFile ? pGoods->GetHisDayFilePath(n) : pGoods->GetHisMinFilePath(n);
        ULONGLONG k = 0;
        // No day file yet (no K-line or download wrote one): the store still
        // holds today's bar, whose counts the breadth formulas read.
        if (bDayFile && !FileExists(strPath)) bOpened = true;
        if (OpenBarFile(file, strPath, k)) {
            bOpened = true;
            // The count is 16-bit and room for today's bars stays: a longer
            // file gives its newest bars.
            const ULONGLONG kMax = INDEX_BARS_MAX - INDEX_BARS_SPARE;
            if (k > kMax) {
                file.Seek(static_cast<LONGLONG>((k - kMax) * BAR_FILE_RECORD_SIZE), CFile::begin);
                k = kMax;
            }
            records.resize(static_cast<size_t>(k));
            records.resize(ReadFileRecords(file, records.data(), records.size(), sizeof(BarFileRecord)));
        }
    }
    BarRecord* pBars = nullptr;
    const int k = static_cast<int>(records.size());
    // A missing record or minute file leaves the store empty, without room.
    if (bOpened) {
        pBars = new (std::nothrow) BarRecord[k + INDEX_BARS_SPARE]();
        for (int i = 0; pBars && i < k; ++i) {
            // Index bars carry no previous close and no second extra value.
            pBars[i] = BarRecord::FromFileRecord(records[i]);
            pBars[i].m_fPreClose = 0;
            pBars[i].m_nExtra2 = 0;
        }
    }

    BarRecord* pOld;
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        pOld = m_pBars;
        m_pBars = pBars;
        m_bMinuteBars = !bDayFile;
        m_nBarCapacity = pBars ? static_cast<short>(k + INDEX_BARS_SPARE) : 0;
        m_nBarCount = pBars ? static_cast<short>(k) : 0;
        BindCalcs(n);
        Calculate(0, m_nBarCount);
    }
    delete[] pOld;
    // Every indicator figure that reads the index's bars is of other bars now.
    GetDataTables().NoteIndicatorInputsChanged();
    UpdateToday();
}

void CIndexDayData::UpdateToday()
{
    CGoods* pGoods = GetDataTables().FindStock(m_nFullCode);
    if (pGoods == nullptr)
        return;
    // Loaded before the index was known (a first start gets the stock list
    // with the day's sector update), and still without a day file: today's
    // bar gets its room, as a missing day file gives.
    BarRecord* pRoom = nullptr;
    if (m_pBars == nullptr && !m_bMinuteBars && !FileExists(pGoods->GetHisDayFilePath(1)))
        pRoom = new (std::nothrow) BarRecord[INDEX_BARS_SPARE]();
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    if (pRoom && m_pBars == nullptr) {
        m_pBars = pRoom;
        m_nBarCapacity = INDEX_BARS_SPARE;
        m_nBarCount = 0;
        BindCalcs(1);
        pRoom = nullptr;
    }
    delete[] pRoom;
    if (m_pBars == nullptr)
        return;
    const int nTradeDate = GetDataTables().m_nTradeDate;
    int i;
    if (m_nBarCount > 0 && m_pBars[m_nBarCount - 1].m_nDate == nTradeDate)
        i = m_nBarCount - 1;
    else if (m_nBarCount < m_nBarCapacity)
        i = m_nBarCount++;
    else
        return;
    BarRecord& bar = m_pBars[i];
    const BarRecord before = bar;
    bar.m_nDate = nTradeDate;
    bar.m_fOpen = pGoods->GetFieldValue(FIELD_OPEN);
    bar.m_fHigh = pGoods->GetFieldValue(FIELD_HIGH);
    bar.m_fLow = pGoods->GetFieldValue(FIELD_LOW);
    bar.m_fClose = pGoods->GetFieldValue(FIELD_LAST);
    // Bars count hands and thousands of yuan, whatever unit the quote has.
    bar.m_fVolume = static_cast<float>(pGoods->GetFieldValue(FIELD_VOLUME) * pGoods->SharesPerVolumeUnit() / 100);
    bar.m_fAmount = static_cast<float>(pGoods->GetFieldValue(FIELD_AMOUNT) * pGoods->YuanPerAmountUnit() / 1000);
    bar.m_nExtra1 = GetPackedCounts();
    Calculate(i, i + 1);
    // The trading day's bar, once the day is whole, is one the indicator
    // figures read (a later close moves their day, which drops them anyway).
    // So is the moment today's counts first come (the market's statistics):
    // a breadth figure of today had none before.
    const bool bCountsCame = before.m_nDate == nTradeDate && before.m_nExtra1 == 0 && bar.m_nExtra1 != 0;
    if ((std::memcmp(&before, &bar, sizeof(bar)) != 0 && GetDataTables().GetLastWholeDay() == nTradeDate) || bCountsCame)
        GetDataTables().NoteIndicatorInputsChanged();
}

BarRecord* CIndexDayData::FindBar(int nDate) const
{
    const short i = FindBarIndex(nDate);
    return i < 0 ? nullptr : &m_pBars[i];
}

short CIndexDayData::FindBarIndex(int nDate) const
{
    for (int i = 0; m_pBars && i < m_nBarCount; ++i) {
        if (m_pBars[i].m_nDate == nDate)
            return static_cast<short>(i);
    }
    return -1;
}
