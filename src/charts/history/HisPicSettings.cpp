// The K-line chart's stack of sub-charts: built from section "HisPic" of
// "TVORK.ini" (or the built-in set), laid out by height weights with a drag
// line per border, and written back.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/IndicatorRenameFollower.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "formula/FormulaList.h"
#include "formula/QuickButtonFile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

namespace {

const char* const kSection = "HisPic";
const char* const kIniFile = "TVORK.ini";
const char* const kDefaultCharts[6] = {"SMX", "NDB", "XDT", "VOL", "KDJ", "BIAS"};
// The volume pane's place in the built-in stack.
constexpr int kVolumeChart = 4;
// Six configured sub-charts and one typed on the chart.
constexpr int kMaxSavedCharts = 7;

CString ReadKey(const CString& strKey, const char* pszDefault)
{
    char buf[100] = {};
    GetPrivateProfileString(kSection, strKey, pszDefault, buf, sizeof(buf), kIniFile);
    buf[sizeof(buf) - 1] = 0;
    return CString(buf);
}

void WriteInt(const CString& strKey, int n)
{
    CString str;
    str.Format("%d", n);
    WritePrivateProfileString(kSection, strKey, str, kIniFile);
}

}  // namespace

CString CHisPic::DefaultChartIndicator(int i)
{
    if (i < 1 || i > 6) return CString();
    // "VOLName=AVOL" once VOL was renamed AVOL.
    return ReadKey(CString(kDefaultCharts[i - 1]) + "Name", kDefaultCharts[i - 1]);
}

BOOL CHisPic::RenameIndicator(const CString& strOld, const CString& strNew)
{
    if (strOld.IsEmpty() || strNew.IsEmpty() || strOld == strNew) return TRUE;
    // The names kept for later first, each file in one write; a write that
    // fails puts back those before it, so the rename lands in none of them.
    std::vector<ProfileKeyValue> keys, undo;
    for (int i = 1; i <= kMaxSavedCharts; ++i) {
        CString strKey;
        strKey.Format("Chart%d", i);
        if (ReadKey(strKey, "") != strOld) continue;
        keys.emplace_back(strKey, strNew);
        undo.emplace_back(strKey, strOld);
    }
    for (int i = 1; i <= 6; ++i) {
        if (DefaultChartIndicator(i) != strOld) continue;
        const CString strKey = CString(kDefaultCharts[i - 1]) + "Name";
        keys.emplace_back(strKey, strNew);
        // A built-in name that was never renamed had no key.
        if (ReadKey(strKey, "").IsEmpty()) undo.emplace_back(strKey, std::nullopt);
        else undo.emplace_back(strKey, strOld);
    }
    if (!keys.empty() && !WritePrivateProfileKeys(kSection, keys, kIniFile)) {
        ReportSaveFailure("设置");
        return FALSE;
    }
    auto undoSettings = [&] {
        if (!undo.empty()) WritePrivateProfileKeys(kSection, undo, kIniFile);
    };
    IndicatorButtonsBefore buttonsBefore;
    if (!RenameIndicatorButton(strOld, strNew, &buttonsBefore)) {
        undoSettings();
        ReportSaveFailure("设置");
        return FALSE;
    }
    // The formula file names it as the settings do from now on, so neither
    // a later failed save nor a crash leaves a stack naming what no file has.
    if (!GetDataTables().GetFormulas().SaveFormulas()) {
        RestoreIndicatorButtons(buttonsBefore);
        undoSettings();
        ReportSaveFailure("公式文件");
        return FALSE;
    }
    for (CHisPic* pChart : LiveCharts()) pChart->RenamePanes(strOld, strNew);
    // A copy: a follower may come or go while it follows.
    const std::vector<CIndicatorRenameFollower*> followers = CIndicatorRenameFollower::Followers();
    for (CIndicatorRenameFollower* p : followers) p->FollowIndicatorRename(strOld, strNew);
    return TRUE;
}

void CHisPic::RenamePanes(const CString& strOld, const CString& strNew)
{
    BOOL bRenamed = FALSE;
    for (CTechPic* p : m_charts) {
        if (p->m_strBaseIndicator == strOld) p->m_strBaseIndicator = strNew;
        if (p->m_strIndicator != strOld) continue;
        p->SetIndicator(strNew, TRUE);
        p->SetBarCount();
        bRenamed = TRUE;
    }
    if (!bRenamed) return;
    if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, FALSE);
    RedrawBlock(this);
}

void CHisPic::Init()
{
    m_nKLineType = static_cast<int>(GetPrivateProfileInt(kSection, "KLineType", 1, kIniFile));
    m_nChartNum = static_cast<int>(GetPrivateProfileInt(kSection, "ChartNum", 3, kIniFile));
    LoadSettings(m_bDefaultCharts);
    m_bRangeStat = FALSE;
    if (GetHistoryNews().GetStock() != m_nStockId) GetHistoryNews().Restart(m_nStockId);
    m_nInitStock = m_nStockId;
    LoadTools();
}

CTechPic* CHisPic::MakeSubChart(int i, const CString& strIndicator, int nWeight, BOOL bMain)
{
    auto* p = new (std::nothrow) CTechPic;
    if (!p) return nullptr;
    p->m_pHisPic = this;
    p->m_pParentBlock = this;
    p->m_bMainPane = bMain;
    p->m_nGridLines = static_cast<short>(bMain ? 5 : (i == 2 ? 2 : 3));
    p->m_nHeightWeight = nWeight;
    p->SetIndicator(strIndicator, FALSE);
    p->SetBarCount();
    m_charts.push_back(p);
    return p;
}

void CHisPic::LoadSettings(BOOL bDefault)
{
    SaveSettingsAndClearCharts(bDefault);
    if (bDefault) {
        m_nChartNum = 4;
        MakeSubChart(1, "SMX", 500, TRUE);
        MakeSubChart(2, "NDB", 300, FALSE)->m_nGridLines = 2;
        MakeSubChart(3, "XDT", 300, FALSE)->m_nGridLines = 3;
        MakeSubChart(kVolumeChart, DefaultChartIndicator(kVolumeChart), 200, FALSE)->m_nGridLines = 3;
    } else {
        // A seventh sub-chart, typed on a chart of six, is read when it was
        // saved; six are the most the settings name otherwise.
        const BOOL bSeventh = m_nChartNum >= kMaxSavedCharts && !ReadKey("Chart7", "").IsEmpty();
        m_nChartNum = bSeventh ? kMaxSavedCharts : std::clamp(m_nChartNum, 1, 6);
        for (int i = 1; i <= m_nChartNum; ++i) {
            CString strKey;
            strKey.Format("Chart%d", i);
            const CString strName = ReadKey(strKey, DefaultChartIndicator(i));
            int nWeight = std::atoi(ReadKey(strKey + "H", "").GetString());
            if (nWeight == 0) nWeight = i == 1 ? 500 : 300;
            MakeSubChart(i, strName, nWeight, i == 1);
        }
        const CString strVolume = DefaultChartIndicator(kVolumeChart);
        const bool bHasVol = std::any_of(m_charts.begin(), m_charts.end(),
                                         [&strVolume](CTechPic* p) { return p->m_strIndicator == strVolume; });
        if (!bHasVol)
            if (CTechPic* p = MakeSubChart(2, strVolume, 200, FALSE)) {
                p->m_nGridLines = 2;
                p->m_bAddedVolume = TRUE;
            }
    }
    if (m_nBarCount > 0) CalcAll(m_nDataFirst, m_nDataEnd);
}

void CHisPic::SaveSettingsAndClearCharts(BOOL)
{
    if (!m_bSaveArmed) {
        m_bSaveArmed = TRUE;
        return;
    }
    m_pMenuChart = nullptr;
    if (m_charts.empty()) return;
    WriteChartSettings(m_bSaveCharts);
    for (CTechPic* p : m_charts) delete p;
    m_charts.clear();
    m_dragLines.clear();
    m_nDragLine = -1;
}

void CHisPic::WriteChartSettings(BOOL bCharts) const
{
    WriteInt("KLineType", m_nKLineType);
    WriteInt("ChartNum", m_nChartNum);
    if (!bCharts) return;
    // The sub-charts the count names, in order: the volume pane added for
    // lack of one comes again with the stack and is no pane of the count.
    int i = 0;
    for (const CTechPic* p : m_charts) {
        if (p->m_bAddedVolume) continue;
        CString strKey;
        strKey.Format("Chart%d", ++i);
        WritePrivateProfileString(kSection, strKey, p->m_strIndicator, kIniFile);
        if (m_rcCharts.Height() > 0) WriteInt(strKey + "H", p->m_nHeightWeight);
    }
}

void CHisPic::OnRetire()
{
    // The chart built in this one's place reads its sub-charts now; this one
    // is freed later and then saves nothing more.
    if (!m_bSaveArmed || m_charts.empty()) return;
    WriteChartSettings(m_bSaveCharts);
    m_bSaveArmed = FALSE;
}

void CHisPic::SaveSettings()
{
    WriteChartSettings(TRUE);
}

void CHisPic::LayoutSubCharts()
{
    long total = 0;
    for (CTechPic* p : m_charts) total += std::max(p->m_nHeightWeight, 0);
    const int height = m_rcCharts.bottom - m_rcCharts.top;
    m_dragLines.clear();
    m_nDragLine = -1;
    int y = m_rcCharts.top;
    for (size_t i = 0; i < m_charts.size(); ++i) {
        const int top = y;
        const int bottom = i + 1 == m_charts.size() || total <= 0
                               ? m_rcCharts.bottom
                               : top + static_cast<int>(static_cast<long>(height) * m_charts[i]->m_nHeightWeight / total);
        y = bottom;
        m_charts[i]->SetRect(m_rcCharts.left, top, m_rcCharts.right, bottom);
    }
    for (size_t i = 1; i < m_charts.size(); ++i) {
        auto pLine = std::make_unique<CDragLineTracker>();
        pLine->m_nOrientation = 1;
        pLine->m_nPos = m_charts[i]->m_rect.top;
        pLine->m_rcLimit = CRect(m_rect.left, m_charts[i - 1]->m_rect.top, m_rect.right, m_charts[i]->m_rect.bottom);
        pLine->m_nIndex = static_cast<int>(i - 1);
        m_dragLines.push_back(std::move(pLine));
    }
}

int CHisPic::OverlayCommandOf(const CString& strName)
{
    static const char* const kOverlays[8] = {"BOLL", "CDP", "EMA", "ENV", "MA", "MIKE", "SAR", "SMX"};
    for (int i = 0; i < 8; ++i)
        if (strName == kOverlays[i]) return 34310 + i;
    return 34310;
}
