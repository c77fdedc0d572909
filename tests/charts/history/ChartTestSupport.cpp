/*
 * Builds the inputs the chart tests run on: synthetic bars, server reply bodies, held-key events,
 * a formula list and a laid-out chart. The reply builders share one head writer and append each
 * bar field by field, so the order of the Put calls is the wire layout. A chart takes another
 * path: a walk of closes becomes bars, the bars become a scaled-integer file in the application
 * folder, and the chart is then set up over that file. The fixture's set-up has to run first,
 * because stocks and formulas live in global data tables that it resets before filling them.
 */
#include "ChartTestSupport.h"

#include <algorithm>
#include <cstring>

#include <QKeyEvent>

#include "StockTestSupport.h"
#include "charts/history/HisPic.h"
#include "platform/File.h"
#include "platform/SystemPath.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "net/ReqHeader.h"
#include "platform/WndPrivate.h"

namespace charttest {

std::vector<BarRecord> MakeBars(const std::vector<float>& closes)
{
    std::vector<BarRecord> bars(closes.size());
    // Dates start at 20240102 and the day wraps after 28, so 20240128 is followed by 20240201
    // without a table of month lengths.
    int nDay = 2;
    int nMonth = 1;
    for (size_t i = 0; i < closes.size(); ++i) {
        BarRecord& b = bars[i];
        std::memset(&b, 0, sizeof(b));
        // The first bar has no predecessor and uses its own close, so it opens and closes at the
        // same price with a range of 0.2.
        const float prev = i > 0 ? closes[i - 1] : closes[i];
        b.m_nDate = 2024 * 10000 + nMonth * 100 + nDay;
        if (++nDay > 28) {
            nDay = 1;
            ++nMonth;
        }
        b.m_fOpen = prev;
        b.m_fClose = closes[i];
        b.m_fHigh = std::max(prev, closes[i]) + 0.1f;
        b.m_fLow = std::min(prev, closes[i]) - 0.1f;
        b.m_fVolume = 1000.0f + 10.0f * static_cast<float>(i);
        b.m_fAmount = b.m_fVolume * closes[i] / 10;
        b.m_fPreClose = prev;
    }
    return bars;
}

void PutLong(std::vector<BYTE>& out, int32_t v)
{
    BYTE b[4];
    PutNetField(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

void PutShort(std::vector<BYTE>& out, int16_t v)
{
    BYTE b[2];
    PutNetField(b, &v, 2);
    out.insert(out.end(), b, b + 2);
}

void PutRaw(std::vector<BYTE>& out, float f)
{
    // Copies the float's bytes in the host's order, unlike PutLong and PutShort, which go through
    // PutNetField.
    const BYTE* p = reinterpret_cast<const BYTE*>(&f);
    out.insert(out.end(), p, p + 4);
}

std::vector<BYTE> DayBarReply(int nTotal, int nFirst, int nCount, BYTE bIncremental, int nDate0,
                              int (*closeOf)(int))
{
    // The date is plain integer addition on the absolute bar index: a reply starting at nFirst = 5
    // begins with nDate0 + 5, not nDate0.
    return PeriodBarReply(1, nTotal, nFirst, nCount, bIncremental, [nDate0](int i) { return nDate0 + i; }, closeOf);
}

namespace {

// The fixed part of 11107 and 11104.
std::vector<BYTE> BarReplyHead(int nCode, short nPeriod, int nValue, BYTE bIncremental, int nTotal, int nFirst,
                               int nCount)
{
    // The head takes 17 bytes: 4 + 2 + 4 + 1, then three 16-bit counts, so totals have to stay
    // within 32767.
    std::vector<BYTE> out;
    PutLong(out, nCode);
    PutShort(out, nPeriod);
    PutLong(out, nValue);
    out.push_back(bIncremental);
    PutShort(out, static_cast<int16_t>(nTotal));
    PutShort(out, static_cast<int16_t>(nFirst));
    PutShort(out, static_cast<int16_t>(nCount));
    return out;
}

}  // namespace

std::vector<BYTE> PeriodBarReply(short nPeriod, int nTotal, int nFirst, int nCount, BYTE bIncremental,
                                 const std::function<int(int)>& dateOf, const std::function<int(int)>& closeOf)
{
    std::vector<BYTE> out = BarReplyHead(600000, nPeriod, 10000, bIncremental, nTotal, nFirst, nCount);
    // The index is absolute within the nTotal bars, so two replies over adjoining ranges give
    // consistent bars. Each bar adds 48 bytes: seven longs, four raw floats and a last long. A
    // close of 10000 gives open 9950, high 10120 and low 9870.
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        const int c = closeOf(i);
        PutLong(out, dateOf(i));
        for (int v : {c - 50, c + 120, c - 130, c}) PutLong(out, v);
        PutLong(out, 100000 + i);
        PutLong(out, 10000 + i);
        for (int k = 0; k < 4; ++k) PutRaw(out, 0.5f);
        PutLong(out, c - 40);
    }
    return out;
}

std::vector<BYTE> IndexBarReply(int nIndexCode, short nPeriod, int nTotal, int nFirst, int nCount, BYTE bIncremental,
                                const std::function<int(int)>& dateOf, const std::function<int(int)>& closeOf)
{
    std::vector<BYTE> out = BarReplyHead(nIndexCode, nPeriod, 0, bIncremental, nTotal, nFirst, nCount);
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        const int c = closeOf(i);
        PutLong(out, dateOf(i));
        // An index bar is eight longs with the date, 32 bytes, and has no raw floats. The 1000
        // either side of the close is 1.0 in thousandths.
        for (int v : {c - 1000, c + 1000, c - 1000, c, 500000 + i, 40000 + i, 0}) PutLong(out, v);
    }
    return out;
}

int WeekdayDate(int i)
{
    // The table is built once, on the first call, and shared by later ones. Weekday 0 is Sunday
    // and 6 Saturday, so index 4 is 20100108 and index 5 is 20100111.
    static const std::vector<int> days = [] {
        static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        std::vector<int> out;
        int y = 2010, m = 1, d = 4, nWeekday = 1;
        while (out.size() < 4000) {
            if (nWeekday >= 1 && nWeekday <= 5) out.push_back(y * 10000 + m * 100 + d);
            nWeekday = (nWeekday + 1) % 7;
            // Testing the year by 4 alone is enough, since 4000 weekdays are 800 weeks and end in
            // 2025.
            if (++d > kDays[m - 1] + (m == 2 && y % 4 == 0 ? 1 : 0)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        }
        return out;
    }();
    // The checked access throws for an index past 3999, and for a negative one too, as the cast
    // turns it into a huge value.
    return days.at(static_cast<size_t>(i));
}

// Qt flips the control modifier of the control key's own events: the press
// is made without it and reports it, the release the other way.
CtrlHeld::CtrlHeld()
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    platform_detail::NoteKeyEvent(&e, true);
}

CtrlHeld::~CtrlHeld()
{
    // Releasing in the destructor lets the key go even when a failed ASSERT leaves the test early,
    // so the state does not carry into the next test.
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    platform_detail::NoteKeyEvent(&e, false);
}

void LoadTestFormulas()
{
    CFormulaList& list = GetDataTables().GetFormulas();
    list.ClearFormulas();
    auto add = [&](const char* name, const char* desc, BYTE overlay,
                   std::vector<std::pair<const char*, short>> params,
                   std::vector<std::tuple<const char*, const char*, short>> lines) {
        auto* p = new CIndicatorDef;
        p->m_strName = name;
        p->m_strDesc = desc;
        p->m_bOverlay = overlay;
        for (auto& [n, v] : params) p->AddParam(n, v);
        for (auto& [n, e, s] : lines) p->AddLine(n, e, s);
        if (list.AddFormula(p) < 0) delete p;
        return p;
    };
    add("MA", "均线", 1, {{"M1", 5}, {"M2", 10}}, {{"MA1", "MA(CLOSE,M1)", 1}, {"MA2", "MA(CLOSE,M2)", 1}});
    add("VOL", "成交量", 0, {{"M1", 5}}, {{"VOLUME", "VOL", 2}, {"MAVOL1", "MA(VOLUME,M1)", 1}});
    // Later lines refer to earlier ones by name: DEA averages DIFF, and MACD doubles the gap
    // between the two.
    add("MACD", "平滑异同平均线", 0, {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
        {{"DIFF", "EMA(CLOSE,SHORT)-EMA(CLOSE,LONG)", 1}, {"DEA", "EMA(DIFF,MID)", 1}, {"MACD", "2*(DIFF-DEA)", 3}});
    CIndicatorDef* pKdj = add("KDJ", "随机指标", 0, {{"N", 9}, {"M1", 3}, {"M2", 3}, {"M", 1}},
                              {{"RSV", "(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100", 0},
                               {"K", "SMA(RSV,M1,M)", 1},
                               {"D", "SMA(K,M2,M)", 1},
                               {"J", "3*K-2*D", 1}});
    for (short v : {20, 80}) {
        auto pRef = std::make_unique<CIndicatorRefLine>();
        pRef->m_nValue = v;
        pKdj->m_refLines.push_back(std::move(pRef));
    }
    list.AddBuiltinFormulas();
}

void ChartTest::SetUp()
{
    AppFolderTest::SetUp();
    blocktest::EnsureApp();
    DefaultColorScheme(g_colorTable);
    // The formula list belongs to the data tables, so the reset has to come before the formulas
    // are loaded.
    data_testing::ResetTables();
    LoadTestFormulas();
    host = std::make_unique<blocktest::TestHost>(1000, 700);
}

void ChartTest::TearDown()
{
    // The host goes before the tables and the folder, the reverse of the set-up order.
    host.reset();
    data_testing::ResetTables();
    AppFolderTest::TearDown();
}

CGoods* ChartTest::AddStock(int nFullCode, const char* pszName, float fPreClose)
{
    CGoods* p = testsupport::AddStock(nFullCode, pszName);
    if (p) p->m_fValues[0] = fPreClose;
    return p;
}

void ChartTest::WriteDayFile(CGoods* pStock, int n, float fStart)
{
    std::vector<float> closes;
    float c = fStart;
    for (int i = 0; i < n; ++i) {
        // Four rises of 0.12 and three falls of 0.15 make a net gain of 0.03 every seven bars:
        // from 10.0 the closes climb to 10.48 and come back to 10.03. The walk thus holds both
        // rising and falling bars without drifting far.
        c += (i % 7 < 4 ? 0.12f : -0.15f);
        closes.push_back(c);
    }
    WriteBarFile(pStock, 1, MakeBars(closes));
}

void ChartTest::WriteBarFile(CGoods* pStock, short nPeriod, const std::vector<BarRecord>& bars)
{
    std::string bytes;
    for (const BarRecord& b : bars) {
        BarFileRecord r;
        // Clearing the whole record keeps fields not set below, and any padding, at zero in the
        // file.
        std::memset(&r, 0, sizeof(r));
        r.m_nDate = b.m_nDate;
        // Prices are stored in thousandths. Adding 0.5 before the cast rounds a positive price, so
        // 10.12 is stored as 10120 even if the float product falls just short of it.
        r.m_nOpen = static_cast<int>(b.m_fOpen * 1000 + 0.5f);
        r.m_nHigh = static_cast<int>(b.m_fHigh * 1000 + 0.5f);
        r.m_nLow = static_cast<int>(b.m_fLow * 1000 + 0.5f);
        r.m_nClose = static_cast<int>(b.m_fClose * 1000 + 0.5f);
        r.m_nVolume = static_cast<int>(b.m_fVolume);
        r.m_nAmount = static_cast<int>(b.m_fAmount);
        // Taken from the open, which equals the previous close in bars from MakeBars; the bar's
        // own m_fPreClose is not read here.
        r.m_nPreClose = r.m_nOpen;
        bytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    // Parents are created first, as each call makes one level. The results are ignored because the
    // folders already exist on a second write.
    CreateDirectory("data");
    CreateDirectory("data\\shanghai");
    CreateDirectory("data\\shanghai\\hisday");
    // A failed save marks the test failed but returns from this function only; WriteDayFile and
    // MakeChart carry on.
    ASSERT_TRUE(SaveFileAtomically(pStock->GetHisDayFilePath(nPeriod), bytes));
}

std::unique_ptr<CHisPic> ChartTest::MakeChart(int n, int nWidth, int nHeight)
{
    // A second chart of a test shows the same stock.
    CGoods* pStock = GetDataTables().FindStock(600000);
    if (!pStock) pStock = AddStock(600000, "浦发银行", 10.0f);
    if (!pStock) return nullptr;
    // Written before the chart is set up, so the bars are on disk when AddData runs. A second call
    // replaces the day file with its own n bars.
    WriteDayFile(pStock, n);
    auto chart = std::make_unique<CHisPic>();
    chart->SetStockId(600000);
    chart->Init();
    chart->SetRect(0, 0, nWidth, nHeight);
    chart->AddData();
    return chart;
}

}  // namespace charttest
