// The K-line chart's stack of sub-charts: built from the stack the user keeps
// (CKLineSettings) or the built-in set, laid out by height weights with a
// drag line per border, stored the moment the user changes it and followed
// when the user changed it on another chart.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "charts/history/DragLineTracker.h"
#include "charts/history/HisPic.h"
#include "charts/history/HistoryNews.h"
#include "charts/history/KLineSettings.h"
#include "charts/history/TechPic.h"
#include "data/DataTables.h"
#include "blocks/GridField.h"
#include "formula/FormulaCheck.h"
#include "formula/FormulaList.h"
#include "formula/IndicatorDef.h"
#include "formula/QuickButtonFile.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StoreWatcher.h"
#include "screening/ConditionFile.h"

namespace {

// The volume pane's place in the built-in stack.
constexpr int kVolumeChart = 4;


}  // namespace

CString CHisPic::DefaultChartIndicator(int i)
{
    return CKLineSettings::DefaultIndicator(i);
}

namespace {

// A file a rename rewrites, with the bytes it held to put back.
struct RenamedFile
{
    CString strPath;
    std::string before;
    std::string after;
};

// Writes every file's new bytes; when one cannot be written, those written
// before it get their old bytes back and FALSE comes back.
BOOL RewriteFiles(const std::vector<RenamedFile>& files)
{
    for (size_t i = 0; i < files.size(); ++i) {
        if (SaveFileAtomically(files[i].strPath, files[i].after)) continue;
        while (i-- > 0) SaveFileAtomically(files[i].strPath, files[i].before);
        return FALSE;
    }
    return TRUE;
}

// Whether a line of the indicator reads a line of strOther ("OTHER#LINE").
BOOL ReadsLinesOf(const CIndicatorDef& def, const CString& strOther)
{
    for (const auto& pLine : def.m_lines) {
        CString strUnused;
        if (RenameIndicatorReads(def.m_strName, pLine->m_strExpr, strOther, strOther, strUnused)) return TRUE;
    }
    return FALSE;
}

void RestoreFiles(const std::vector<RenamedFile>& files)
{
    for (const RenamedFile& f : files) SaveFileAtomically(f.strPath, f.before);
}

}  // namespace

BOOL CHisPic::RenameIndicator(const CString& strOld, const CString& strNew)
{
    if (strOld.IsEmpty() || strNew.IsEmpty() || strOld == strNew) return TRUE;
    // Everything else that names the indicator, found before anything is
    // written: the list columns of every column file (the quote lists' and
    // the DDE list's), the saved screening conditions, and the other
    // indicators' lines that read its lines ("OLD#LINE").
    std::vector<RenamedFile> files;
    for (const CString& strPath : ColumnFilePaths()) {
        RenamedFile f{strPath, {}, {}};
        if (!ReadWholeFile(strPath, f.before)) continue;
        CString strTooLong;
        const int nRenamed = RenameIndicatorColumns(f.before, strOld, strNew, f.after, &strTooLong);
        if (nRenamed < 0) {
            CString text;
            text.Format("新的指标名称太长:栏目“%s”超过了%d个字符(一个汉字占两个),改名未保存!", strTooLong.GetString(),
                        GRID_CAPTION_SIZE - 1);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (nRenamed > 0) files.push_back(std::move(f));
    }
    for (const auto& [nFolder, strPath] : ListConditionFiles()) {
        RenamedFile f{strPath, {}, {}};
        if (ReadWholeFile(strPath, f.before) && RenameConditionIndicator(f.before, nFolder, strOld, strNew, f.after))
            files.push_back(std::move(f));
    }
    CFormulaList& formulas = GetDataTables().GetFormulas();
    std::vector<std::pair<CIndicatorLine*, CString>> reads;
    for (int k = 0; k < formulas.GetCount(); ++k) {
        CIndicatorDef* pDef = formulas.GetAt(k);
        if (!pDef) continue;
        for (const auto& pLine : pDef->m_lines) {
            CString strRenamed;
            if (!RenameIndicatorReads(pDef->m_strName, pLine->m_strExpr, strOld, strNew, strRenamed)) continue;
            if (strRenamed.GetLength() > kIndicatorExprBytes) {
                CString text;
                text.Format("指标%s的表达式%s读取%s的线,换成新的名称后超过了%d个字符,改名未保存!",
                            pDef->m_strName.GetString(), pLine->m_strName.GetString(), strOld.GetString(),
                            kIndicatorExprBytes);
                AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
            reads.emplace_back(pLine.get(), strRenamed);
        }
    }
    // The names kept for later first, each file in one write; a write that
    // fails puts back those before it, so the rename lands in none of them.
    std::vector<ProfileKeyValue> keys, undo;
    for (int i = 1; i <= CKLineSettings::kMaxPanes; ++i) {
        CString strKey;
        strKey.Format("Chart%d", i);
        if (CKLineSettings::ReadKey(strKey, "") != strOld) continue;
        keys.emplace_back(strKey, strNew);
        undo.emplace_back(strKey, strOld);
    }
    for (int i = 1; i <= 6; ++i) {
        if (DefaultChartIndicator(i) != strOld) continue;
        const CString strKey = CString(CKLineSettings::BuiltInIndicator(i)) + "Name";
        keys.emplace_back(strKey, strNew);
        // A built-in name that was never renamed had no key.
        if (CKLineSettings::ReadKey(strKey, "").IsEmpty()) undo.emplace_back(strKey, std::nullopt);
        else undo.emplace_back(strKey, strOld);
    }
    if (!keys.empty() && !WritePrivateProfileKeys(CKLineSettings::kSection, keys, CKLineSettings::kIniFile)) {
        ReportSaveFailure("设置");
        return FALSE;
    }
    auto undoSettings = [&] {
        if (!undo.empty()) WritePrivateProfileKeys(CKLineSettings::kSection, undo, CKLineSettings::kIniFile);
    };
    IndicatorButtonsBefore buttonsBefore;
    if (!RenameIndicatorButton(strOld, strNew, &buttonsBefore)) {
        undoSettings();
        ReportSaveFailure("设置");
        return FALSE;
    }
    if (!RewriteFiles(files)) {
        RestoreIndicatorButtons(buttonsBefore);
        undoSettings();
        ReportSaveFailure("设置");
        return FALSE;
    }
    // The indicators that read its lines read them by the new name; the
    // formula file names it as the settings do from now on, so neither a
    // later failed save nor a crash leaves a stack, a column or a line
    // naming what no file has.
    std::vector<CString> readsBefore;
    for (auto& [pLine, strRenamed] : reads) {
        readsBefore.push_back(pLine->m_strExpr);
        pLine->m_strExpr = strRenamed;
    }
    if (!formulas.SaveFormulas()) {
        for (size_t i = 0; i < reads.size(); ++i) reads[i].first->m_strExpr = readsBefore[i];
        RestoreFiles(files);
        RestoreIndicatorButtons(buttonsBefore);
        undoSettings();
        ReportSaveFailure("公式文件");
        return FALSE;
    }
    // Every chart and bar that shows the indicator, wherever it is shown,
    // takes the new name in its place; every list of a column file read
    // again shows its columns under the new name.
    const IndicatorRename rename{strOld, strNew};
    StoreChange change;
    change.nThing = STORED_FORMULAS;
    change.pDetail = &rename;
    AnnounceStoreChange(change);
    const std::vector<CString> columnFiles = ColumnFilePaths();
    for (const RenamedFile& f : files)
        if (std::find(columnFiles.begin(), columnFiles.end(), f.strPath) != columnFiles.end())
            AnnounceStoreChange(STORED_LIST_COLUMNS, f.strPath, nullptr);
    return TRUE;
}

void CHisPic::RenamePanes(const CString& strOld, const CString& strNew)
{
    if (m_bRetired) return;
    BOOL bRenamed = FALSE;
    for (CTechPic* p : m_charts) {
        if (p->m_strBaseIndicator == strOld) p->m_strBaseIndicator = strNew;
        if (p->m_strIndicator == strOld) {
            p->SetIndicator(strNew, TRUE);
        } else if (p->m_pIndicator && ReadsLinesOf(*p->m_pIndicator, strOld)) {
            // The list's copy reads the lines by the new name: the pane's
            // copy, read at the old, would find none of them.
            p->SetIndicator(p->m_strIndicator, TRUE);
        } else {
            continue;
        }
        p->SetBarCount();
        bRenamed = TRUE;
    }
    if (!bRenamed) return;
    if (m_nBarCount > 0) Recalc(m_nDataFirst, m_nDataEnd, TRUE, FALSE);
    RedrawBlock(this);
}

void CHisPic::Init()
{
    ReadKindAndCount();
    LoadSettings(m_bDefaultCharts);
    m_bRangeStat = FALSE;
    if (GetHistoryNews().GetStock() != m_nStockId) GetHistoryNews().Restart(m_nStockId);
    m_nInitStock = m_nStockId;
    LoadTools();
}

void CHisPic::ReadKindAndCount()
{
    m_nKLineType = CKLineSettings::ReadKind();
    m_nChartNum = CKLineSettings::ReadCount();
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
    ClearCharts();
    if (bDefault) {
        m_nChartNum = 4;
        MakeSubChart(1, "SMX", 500, TRUE);
        MakeSubChart(2, "NDB", 300, FALSE)->m_nGridLines = 2;
        MakeSubChart(3, "XDT", 300, FALSE)->m_nGridLines = 3;
        MakeSubChart(kVolumeChart, DefaultChartIndicator(kVolumeChart), 200, FALSE)->m_nGridLines = 3;
    } else {
        m_nChartNum = CKLineSettings::PaneCount(m_nChartNum);
        for (int i = 1; i <= m_nChartNum; ++i) {
            const KLinePaneSetting pane = CKLineSettings::ReadPane(i);
            MakeSubChart(i, pane.strIndicator, pane.nWeight, i == 1);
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

void CHisPic::ClearCharts()
{
    m_pMenuChart = nullptr;
    for (CTechPic* p : m_charts) delete p;
    m_charts.clear();
    m_dragLines.clear();
    m_nDragLine = -1;
}

KLineStackSetting CHisPic::StackSetting() const
{
    KLineStackSetting stack;
    stack.nKind = m_nKLineType;
    // The volume pane added for lack of one comes again with the stack and
    // is no pane of the count.
    for (const CTechPic* p : m_charts)
        if (!p->m_bAddedVolume) stack.panes.push_back({p->m_strIndicator, p->m_nHeightWeight});
    // Every pane of the count closed: the volume pane left is the stack.
    if (stack.panes.empty() && !m_charts.empty())
        stack.panes.push_back({m_charts.front()->m_strIndicator, m_charts.front()->m_nHeightWeight});
    return stack;
}

BOOL CHisPic::StoreStack()
{
    const KLineStackSetting stack = StackSetting();
    // A chart with no pane left keeps nothing: a stack has one at least.
    if (!StoresStack() || stack.panes.empty()) return FALSE;
    return CKLineSettings::Store(stack, this);
}

void CHisPic::FollowStoredStack()
{
    // A chart taken off for good is freed soon; one showing the built-in
    // stack shows that whatever the user keeps.
    if (m_bRetired || m_bDefaultCharts) return;
    ReadKindAndCount();
    RebuildPanes();
}

void CHisPic::RebuildPanes()
{
    LoadSettings(m_bDefaultCharts);
    // The Space cycle starts again from the price pane as it now stands.
    m_bFirstSpace = TRUE;
    m_nSpaceState = 0;
    LayoutSubCharts();
    OnFormulasChanged();
    RecalcValueRanges();
    RedrawBlock(this);
}

void CHisPic::OnRetire()
{
    m_bRetired = TRUE;
}

CHisPic::CStackChange::CStackChange(CHisPic* pChart) : m_pChart(pChart)
{
    // Only the outermost handler of a change stores it.
    if (m_pChart->m_nStackChanges++ == 0) m_before = m_pChart->StackSetting();
}

CHisPic::CStackChange::~CStackChange()
{
    if (--m_pChart->m_nStackChanges != 0) return;
    if (m_pChart->StackSetting() != m_before) m_pChart->StoreStack();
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
