/*
 * Screens a list of stocks by rows of technical indicators, where a row has a day count, a bar
 * period and two or four check boxes. The table kRows drives the layout, the data exchange, the
 * building of conditions and the way back from a condition to its row. BuildConditions turns the
 * ticked rows into m_conditions; OnStart adds a snapshot of the listed codes, and QuickScreenProc
 * runs both behind the progress dialog and leaves the hits in m_group. Saving and loading use the
 * same m_conditions, and FillRows puts loaded conditions back into the row members.
 */
#include "screening_ui/QuickSelectDlg.h"

#include <algorithm>

#include "controls/WorkerProgressDlg.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "platform/Controls.h"
#include "screening/ScreeningRun.h"
#include "screening_ui/QuickCondDlg.h"
#include "screening_ui/ScreeningDlgSupport.h"

namespace {

// Decides which condition type MakeRowCondition builds for a row. The SAR and TWR types are given
// no indicator or line name, so their rows leave those texts empty.
enum RowClass { ROW_CROSS, ROW_TREND, ROW_PRICE, ROW_LEVEL, ROW_SAR, ROW_TWR };

// One row of the screen: its control ids, its texts and the recipe for its condition.
struct QuickRow
{
    const char* group;
    UINT days;
    UINT combo;
    // How many entries of boxes and texts are in use. In a row of two the rest are zero and null,
    // so loops over them must stop here.
    int nBoxes;
    UINT boxes[4];
    const char* texts[4];
    // The day count that Reset puts back: 5 in the second MACD, SAR and TWR rows, 1 in the others.
    short defaultDays;
    RowClass cls;
    const char* indicator;
    const char* line1;
    const char* line2;
    short firstKind;  // the first box's kind; the others follow
    const char* message;
};

// A row's position also fixes its place on the screen. Box ids have to stay within 1056 to 1088,
// the range OnCommand forwards to OnCheck; a box outside it would not clear its neighbours.
const QuickRow kRows[CQuickSelectDlg::kRowCount] = {
    {"KDJ", 1001, 1089, 2, {1056, 1057}, {"金叉", "死叉"}, 1, ROW_CROSS, "KDJ", "K", "D", 1, "请输入KDJ选股参数"},
    {"RSI", 1005, 1090, 2, {1058, 1059}, {"金叉", "死叉"}, 1, ROW_CROSS, "RSI", "RSI1", "RSI2", 1,
     "请输入RSI选股参数"},
    {"W%R", 1009, 1091, 2, {1060, 1061}, {"金叉", "死叉"}, 1, ROW_CROSS, "WR", "WR1", "WR2", 1, "请输入W%R选股参数"},
    {"OBV", 1006, 1092, 2, {1062, 1063}, {"上升", "下降"}, 1, ROW_TREND, "OBV", "OBV", "", 1, "请输入OBV选股参数"},
    {"MIKE", 1023, 1093, 4, {1072, 1073, 1074, 1075}, {"上穿上轨", "下穿上轨", "上穿下轨", "下穿下轨"}, 1,
     ROW_PRICE, "MIKE", "Y3", "C3", 1, "请输入MIKE选股参数"},
    {"BOLL", 1035, 1094, 4, {1068, 1069, 1070, 1071}, {"上穿上轨", "下穿上轨", "上穿下轨", "下穿下轨"}, 1,
     ROW_PRICE, "BOLL", "UPPER", "LOWER", 1, "请输入BOLL选股参数"},
    {"MACD", 1017, 1095, 2, {1064, 1065}, {"金叉", "死叉"}, 1, ROW_CROSS, "MACD", "DIFF", "DEA", 1,
     "请输入MACD1选股参数"},
    {"MACD", 1018, 1096, 2, {1066, 1067}, {"持续红线", "持续绿线"}, 5, ROW_LEVEL, "MACD", "MACD", "", 1,
     "请输入MACD2选股参数"},
    {"SAR", 1040, 1097, 2, {1077, 1078}, {"由空翻多", "由多翻空"}, 1, ROW_SAR, "", "", "", 1, "请输入SAR1选股参数"},
    {"SAR", 1054, 1098, 2, {1079, 1080}, {"适宜做多", "适宜做空"}, 5, ROW_SAR, "", "", "", 3, "请输入SAR2选股参数"},
    {"TWR", 1029, 1099, 2, {1081, 1082}, {"由绿翻红", "由红翻绿"}, 1, ROW_TWR, "", "", "", 1, "请输入TWR1选股参数"},
    {"TWR", 1053, 1100, 2, {1083, 1084}, {"持续红线", "持续绿线"}, 5, ROW_TWR, "", "", "", 3, "请输入TWR2选股参数"},
    {"均线", 1045, 1101, 2, {1085, 1086}, {"5上穿10", "5下穿10"}, 1, ROW_CROSS, "MA", "MA1", "MA2", 1,
     "请输入MA1选股参数"},
    {"均线", 1055, 1102, 2, {1087, 1088}, {"10上穿30", "10下穿30"}, 1, ROW_CROSS, "MA", "MA2", "MA3", 1,
     "请输入MA2选股参数"},
};

// Each value is the index of its row in kRows, so both lists must keep the same order.
// RowOfCondition returns these values and FillRows indexes the table and the row members with
// them.
enum : int { ROW_KDJ, ROW_RSI, ROW_WR, ROW_OBV, ROW_MIKE, ROW_BOLL, ROW_MACD1, ROW_MACD2, ROW_SAR1, ROW_SAR2,
             ROW_TWR1, ROW_TWR2, ROW_MA1, ROW_MA2 };

// Fills in what the table knows; BuildConditions adds period, days and base date. A new RowClass
// needs a case here, because cond is dereferenced after the switch.
std::unique_ptr<CXGCondition> MakeRowCondition(const QuickRow& row, short nKind)
{
    std::unique_ptr<CXGCondition> cond;
    switch (row.cls) {
    case ROW_CROSS: {
        auto c = std::make_unique<CCrossCond>();
        c->m_strIndicator = row.indicator;
        c->m_strLine1 = row.line1;
        c->m_strLine2 = row.line2;
        cond = std::move(c);
        break;
    }
    case ROW_TREND: {
        auto c = std::make_unique<CLineTrendCond>();
        c->m_strIndicator = row.indicator;
        c->m_strLine = row.line1;
        cond = std::move(c);
        break;
    }
    case ROW_PRICE: {
        auto c = std::make_unique<CPriceCrossCond>();
        c->m_strIndicator = row.indicator;
        c->m_strLine1 = row.line1;
        c->m_strLine2 = row.line2;
        cond = std::move(c);
        break;
    }
    case ROW_LEVEL: {
        auto c = std::make_unique<CLineLevelCond>();
        c->m_strIndicator = row.indicator;
        c->m_strLine = row.line1;
        // The row's two boxes share the level 0 and differ only in the kind.
        c->m_fLevel = 0;
        cond = std::move(c);
        break;
    }
    case ROW_SAR: cond = std::make_unique<CSarCond>(); break;
    case ROW_TWR: cond = std::make_unique<CTwrCond>(); break;
    }
    cond->m_nKind = nKind;
    return cond;
}

// The row a loaded condition sets, or -1.
int RowOfCondition(const CXGCondition& c)
{
    // The type tag alone justifies the downcasts below, so m_nType must match the object's real
    // class. Rows that share a type are told apart by indicator name, the two MA rows by their
    // first line, and the SAR and TWR pairs by kind.
    switch (c.m_nType) {
    case XG_CROSS: {
        const auto& x = static_cast<const CCrossCond&>(c);
        if (x.m_strIndicator == "KDJ") return ROW_KDJ;
        if (x.m_strIndicator == "RSI") return ROW_RSI;
        if (x.m_strIndicator == "WR") return ROW_WR;
        if (x.m_strIndicator == "MACD") return ROW_MACD1;
        // The first line is enough here: MA1 belongs to the 5/10 row and MA2 to the 10/30 row.
        if (x.m_strIndicator == "MA" && x.m_strLine1 == "MA1") return ROW_MA1;
        if (x.m_strIndicator == "MA" && x.m_strLine1 == "MA2") return ROW_MA2;
        return -1;
    }
    case XG_LINE_TREND: return static_cast<const CLineTrendCond&>(c).m_strIndicator == "OBV" ? ROW_OBV : -1;
    case XG_PRICE_CROSS: {
        const CString& ind = static_cast<const CPriceCrossCond&>(c).m_strIndicator;
        return ind == "MIKE" ? ROW_MIKE : ind == "BOLL" ? ROW_BOLL : -1;
    }
    case XG_LINE_LEVEL: return static_cast<const CLineLevelCond&>(c).m_strIndicator == "MACD" ? ROW_MACD2 : -1;
    // Kinds 1 and 2 belong to the first row and 3 and 4 to the second, matching firstKind in the
    // table. A kind outside 1 to 4 also lands in the second row.
    case XG_SAR: return (c.m_nKind == 1 || c.m_nKind == 2) ? ROW_SAR1 : ROW_SAR2;
    case XG_TWR: return (c.m_nKind == 1 || c.m_nKind == 2) ? ROW_TWR1 : ROW_TWR2;
    default: return -1;
    }
}

void Inform(const char* pszText)
{
    MessageBox(pszText, GetMessageBoxCaption(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

UINT CQuickSelectDlg::DaysEditId(int nRow)
{
    return kRows[nRow].days;
}
UINT CQuickSelectDlg::PeriodComboId(int nRow)
{
    return kRows[nRow].combo;
}
// nBox may run to 3; in a row with two boxes, the entries 2 and 3 give 0.
UINT CQuickSelectDlg::CheckId(int nRow, int nBox)
{
    return kRows[nRow].boxes[nBox];
}

CQuickSelectDlg::CQuickSelectDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_strResultClass = SYSTEM_GROUP_CLASS;
}

// Destroying the owned conditions needs CXGCondition as a complete type, which it is in this file.
CQuickSelectDlg::~CQuickSelectDlg() = default;

BOOL CQuickSelectDlg::CreateControls()
{
    SetCaption("快速技术指标选股");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(498, 262);
    // Two columns of rows, each row wide enough for its days box, its period
    // box and two four-character check boxes with room between their texts.
    constexpr int kRowWidth = 170, kBoxWidth = 50, kBoxPitch = 52;
    AddGroupBox(static_cast<UINT>(-1), "选股条件", 3, 2, 2 * kRowWidth + 10, 256);
    for (int r = 0; r < kRowCount; ++r) {
        const QuickRow& row = kRows[r];
        // Even rows go left and odd rows right. Row 5 (BOLL) gets x = 8 + 172 = 180 and y = 12 + 2
        // * 34 = 80.
        const int x = 8 + (r % 2) * (kRowWidth + 2);
        const int y = 12 + (r / 2) * 34;
        // Sized for the dialog font: the period box shows its "日" beside
        // its arrow.
        AddGroupBox(static_cast<UINT>(-1), row.group, x, y, kRowWidth, 32);
        AddEdit(row.days, x + 3, y + 10, 14, 12, WS_BORDER | ES_AUTOHSCROLL);
        AddStatic(static_cast<UINT>(-1), "日内", x + 18, y + 12, 17, 10);
        CComboBox* pCombo = AddComboBox(row.combo, x + 36, y + 10, 26, 60, CBS_DROPDOWNLIST);
        if (pCombo) {
            // The order is the meaning: DDX_CBIndex stores the index in m_nPeriod, which goes
            // unchanged into m_nDataPeriod, so 0 is day, 1 week and 2 month.
            pCombo->AddString("日");
            pCombo->AddString("周");
            pCombo->AddString("月");
        }
        // Four boxes (MIKE, BOLL) stand two by two below the row's title.
        for (int b = 0; b < row.nBoxes; ++b) {
            const int bx = x + 64 + (b % 2) * kBoxPitch;
            // In a row of four, box 3 stands at x + 116, y + 21, in the second column of the
            // second line.
            const int by = y + (row.nBoxes == 4 ? 10 + (b / 2) * 11 : 12);
            AddCheckBox(row.boxes[b], row.texts[b], bx, by, kBoxWidth, 10);
        }
    }
    AddGroupBox(static_cast<UINT>(-1), "选股范围", 358, 2, 136, 200);
    AddButton(IDC_SELECT_RANGE, "切换选股范围", 363, 12, 60, 14);
    AddButton(IDC_SAVE_TO_GROUP, "保存至板块", 428, 12, 60, 14);
    AddListBox(IDC_STOCKS, 363, 30, 126, 155, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, &m_lbStocks);
    AddStatic(IDC_COUNT, "", 363, 188, 120, 10, 0, &m_stCount);
    AddButton(IDC_START, "开始选股", 358, 206, 66, 14, BS_DEFPUSHBUTTON);
    AddButton(IDC_RESET, "初始化条件", 428, 206, 66, 14);
    AddButton(IDC_LOAD, "载入条件", 358, 224, 66, 14);
    AddButton(IDC_SAVE, "保存条件", 428, 224, 66, 14);
    AddButton(IDCANCEL, "退出", 428, 242, 66, 14);
    return TRUE;
}

BOOL CQuickSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Reset();
    return TRUE;
}

void CQuickSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_LBString(pDX, IDC_STOCKS, m_strSelStock);
    for (int r = 0; r < kRowCount; ++r) ExchangeRow(pDX, r);
}

// Kept apart from DoDataExchange so that OnLoad can write single rows without touching the rest.
void CQuickSelectDlg::ExchangeRow(CDataExchange* pDX, int nRow)
{
    const QuickRow& row = kRows[nRow];
    DDX_Text(pDX, row.days, m_nDays[nRow]);
    // The check has to come right after its DDX_Text, because a failed check puts the focus on the
    // control exchanged last.
    DDV_ConditionDays(pDX, m_nDays[nRow]);
    DDX_CBIndex(pDX, row.combo, m_nPeriod[nRow]);
    for (int b = 0; b < row.nBoxes; ++b) DDX_Check(pDX, row.boxes[b], m_bCheck[nRow][b]);
}

void CQuickSelectDlg::FillStockList(const std::vector<CGoods*>& stocks)
{
    m_lbStocks.ResetContent();
    // The pointers are dereferenced unchecked, so the caller must pass no null entries.
    for (const CGoods* p : stocks) m_lbStocks.AddString(MakeRangeEntry(*p));
    CString s;
    s.Format("股票数: %d", static_cast<int>(stocks.size()));
    m_stCount.SetWindowText(s);
}

void CQuickSelectDlg::Reset()
{
    m_group.m_strClass = SYSTEM_GROUP_CLASS;
    m_group.m_nTypeMask = 0x2002;
    m_group.m_strName = "全部Ａ股";
    // After a run m_group holds the hits, so their codes are dropped before the full group is
    // loaded again.
    m_group.m_arCodes.clear();
    m_group.LoadGroup();
    FillStockList(m_group.m_arStocks);
    for (int r = 0; r < kRowCount; ++r) {
        m_nDays[r] = kRows[r].defaultDays;
        m_nPeriod[r] = 0;
        for (int b = 0; b < 4; ++b) m_bCheck[r][b] = 0;
    }
    // Writes all rows at once, so anything typed or ticked before is replaced by the defaults.
    UpdateData(FALSE);
}

void CQuickSelectDlg::OnCheck(UINT nID)
{
    // Only the boxes of the row change: a round trip of every field through
    // the members put back days the user had typed elsewhere (and with a
    // days text that is no number, also took back the box just clicked).
    for (int r = 0; r < kRowCount; ++r)
        for (int b = 0; b < kRows[r].nBoxes; ++b)
            if (kRows[r].boxes[b] == nID && IsDlgButtonChecked(static_cast<int>(nID)) == BST_CHECKED)
                for (int o = 0; o < kRows[r].nBoxes; ++o)
                    if (o != b) CheckDlgButton(static_cast<int>(kRows[r].boxes[o]), BST_UNCHECKED);
}

// Rebuilds m_conditions from the controls. FALSE means a failed exchange or a ticked row with 0
// days, and the list may then hold just the rows before it, so callers must not use it. TRUE with
// an empty list means that no box is ticked.
BOOL CQuickSelectDlg::BuildConditions()
{
    m_conditions.clear();
    if (!UpdateData(TRUE)) return FALSE;
    for (int r = 0; r < kRowCount; ++r) {
        const QuickRow& row = kRows[r];
        int nBox = -1;
        for (int b = 0; b < row.nBoxes && nBox < 0; ++b)
            if (m_bCheck[r][b]) nBox = b;
        // Tested before the days, so a row without a tick may show 0 days without stopping the
        // run.
        if (nBox < 0) continue;
        if (m_nDays[r] == 0) {
            GotoDlgCtrl(GetDlgItem(row.days));
            Inform(row.message);
            return FALSE;
        }
        // The kind counts on from the row's first: the second box of the second SAR row gives 3 +
        // 1 = 4, the fourth MIKE box 1 + 3 = 4.
        auto cond = MakeRowCondition(row, static_cast<short>(row.firstKind + nBox));
        cond->m_nDataPeriod = m_nPeriod[r];
        cond->m_nDays = static_cast<short>(m_nDays[r]);
        cond->m_nBaseDate = 0;
        m_conditions.push_back(std::move(cond));
    }
    return TRUE;
}

// Changes the members only and returns the rows it touched, each once, for the caller to display.
// Conditions that no row can show are passed over. If two conditions fall on the same row, the
// later one wins.
std::vector<int> CQuickSelectDlg::FillRows()
{
    std::vector<int> rows;
    for (const auto& c : m_conditions) {
        const int r = RowOfCondition(*c);
        if (r < 0) continue;
        if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
        const QuickRow& row = kRows[r];
        m_nPeriod[r] = c->m_nDataPeriod;
        m_nDays[r] = c->m_nDays;
        for (int b = 0; b < 4; ++b) m_bCheck[r][b] = 0;
        // Reverses the kind arithmetic of BuildConditions. In a row of four, kind 3 gives box 2,
        // and 4 or an unknown kind gives box 3. In a row of two, anything but firstKind gives box
        // 1: in the second SAR row, kind 3 ticks box 0 and kind 4 box 1.
        int nBox = 1;
        if (row.nBoxes == 4)
            nBox = (c->m_nKind >= 1 && c->m_nKind <= 3) ? c->m_nKind - 1 : 3;
        else
            nBox = c->m_nKind == row.firstKind ? 0 : 1;
        m_bCheck[r][nBox] = 1;
    }
    return rows;
}

void CQuickSelectDlg::OnStart()
{
    if (!BuildConditions()) return;
    // BuildConditions succeeds with nothing ticked, so the empty case has to be caught here.
    if (m_conditions.empty()) {
        AfxMessageBox("当前没有任何选股条件!");
        return;
    }
    if (m_lbStocks.GetCount() == 0) {
        AfxMessageBox("列表中没有任何股票!");
        return;
    }
    if (!ConditionIndicatorsFound(m_conditions)) return;
    // The worker reads this snapshot, never the list box.
    m_runRange.clear();
    // The range is whatever the list shows. After a run that is the hits, so another start narrows
    // them further until Reset or a new range refills the list.
    for (int k = 0; k < m_lbStocks.GetCount(); ++k) {
        CString line;
        m_lbStocks.GetText(k, line);
        m_runRange.push_back(RangeEntryCode(line));
    }
    CWorkerProgressDlg dlg;
    dlg.m_pfnWorker = QuickScreenProc;
    dlg.m_pOwner = this;
    dlg.DoModal();
}

// The worker's entry point: it returns 1 when a dialog pointer is missing and 0 after a run.
UINT QuickScreenProc(void* pDialog)
{
    auto* pDlg = static_cast<CWorkerProgressDlg*>(pDialog);
    if (pDlg == nullptr) return 1;
    auto* pOwner = static_cast<CQuickSelectDlg*>(pDlg->m_pOwner);
    if (pOwner == nullptr) {
        // Without this the progress dialog would stay open and OnStart would not get past DoModal.
        EndScreeningWorker(pDlg, IDCANCEL);
        return 1;
    }

    CScreeningRun run;
    run.m_range = pOwner->m_runRange;
    // The run borrows plain pointers while m_conditions keeps ownership, so the list must not be
    // rebuilt during the screening.
    for (const auto& c : pOwner->m_conditions) run.m_conditions.push_back(c.get());
    const std::vector<DWORD> hits = RunScreeningOnProgress(pDlg, run, "快速技术指标选股");
    // Must come before the refill, which reads the hits from m_group.m_arStocks.
    StoreScreeningHits(pOwner->m_group, hits, pOwner->m_strResultClass, pOwner->m_strResultSector,
                       pOwner->m_bUnsaved);
    // The list belongs to the UI thread: refilled there before the dialog closes.
    RunOnUiThreadAndWait([pOwner] { pOwner->FillStockList(pOwner->m_group.m_arStocks); });
    EndScreeningWorker(pDlg, IDCANCEL);
    return 0;
}

void CQuickSelectDlg::OnSelectRange()
{
    std::vector<CGoods*> stocks;
    CString strName;
    // Only the list box changes; m_group keeps its contents until the next run or Reset.
    if (ChooseRangeSectors(this, stocks, strName)) FillStockList(stocks);
}

void CQuickSelectDlg::OnSaveToGroup()
{
    // Hands over m_group and not the lines of the list box, so a range chosen since the last run
    // plays no part.
    SaveHitsToChosenSector(this, m_group, m_strResultClass, m_strResultSector, m_bUnsaved);
}

void CQuickSelectDlg::OnOpenStock()
{
    UpdateData(TRUE);
    OpenRangeEntry(m_strSelStock, m_openStock);
}

void CQuickSelectDlg::OnSave()
{
    // Saves what the controls show at this moment; a row with a tick but 0 days stops the saving.
    if (BuildConditions()) SaveConditionsAs(this, COND_FOLDER_QUICK, m_conditions);
}

void CQuickSelectDlg::OnLoad()
{
    CQuickCondDlg dlg(this);
    dlg.m_nFolder = COND_FOLDER_QUICK;
    dlg.m_bSaveMode = 0;
    if (dlg.DoModal() != IDOK) return;
    // The loaded objects serve only to set the rows. The next start or save clears m_conditions
    // and builds it anew from the controls, so a loaded condition without a row takes no part in a
    // run.
    ReadConditionFile(GetConditionFilePath(COND_FOLDER_QUICK, dlg.m_strCondName), COND_FOLDER_QUICK, m_conditions);
    // Only the rows the file names are shown anew; the others keep what they
    // show, typed or not (the members may be older than the controls).
    CDataExchange dx(this, FALSE);
    for (const int r : FillRows()) ExchangeRow(&dx, r);
}

BOOL CQuickSelectDlg::OnCommand(UINT nID, UINT nCode)
{
    switch (nID) {
    case IDC_RESET: Reset(); return TRUE;
    case IDC_SELECT_RANGE: OnSelectRange(); return TRUE;
    case IDC_SAVE_TO_GROUP: OnSaveToGroup(); return TRUE;
    case IDC_START: OnStart(); return TRUE;
    case IDC_LOAD: OnLoad(); return TRUE;
    case IDC_SAVE: OnSave(); return TRUE;
    case IDC_STOCKS:
        if (nCode == LBN_DBLCLK) OnOpenStock();
        return TRUE;
    default: break;
    }
    // The range spans the check box ids in kRows. The switch comes first, so an id handled there
    // never reaches this test.
    if (nID >= 1056 && nID <= 1088 && nCode == BN_CLICKED) {
        OnCheck(nID);
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}
