/*
 * Implements a set of independent small dialogs that mostly follow one pattern: CreateControls
 * lays out the window, OnInitDialog adds what depends on members, and DoDataExchange moves values
 * between fields and members. The opener sets the public members before opening and reads them
 * after IDOK. Two dialogs answer differently: the big-order threshold writes through a pointer,
 * and the exit popup runs a callback. The parameter list edits its own indicator definition,
 * opening the variable dialog for one row at a time.
 */
#include "dialogs/SmallDlgs.h"

#include <cstdlib>

#include "controls/LinkStatic.h"
#include "formula/IndicatorDef.h"
#include "platform/ControlsBasic.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

namespace {
// The provider's web site, shown and opened by the About dialog.
constexpr char kProviderSite[] = "http://www.tavrinorlesk.com";
}  // namespace

// ---------------------------------------------------------------------------

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// Both macros are expanded when this source file is compiled, so the text tells when this file was
// last built, not when the program was linked.
CString CAboutDlg::BuildLine()
{
    return CString(__DATE__) + "  " + __TIME__;
}

BOOL CAboutDlg::CreateControls()
{
    SetCaption("关于");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(235, 90);
    // The program's icon.
    AddStatic(0xFFFF, "#128", 11, 10, 20, 20, SS_ICON);
    AddStatic(IDC_TITLE, "TavrinOrleskLevel-2证券分析系统 ", 40, 10, 190, 10);
    // This line and the next start empty and are filled by OnInitDialog.
    AddStatic(IDC_BUILD, "", 40, 24, 190, 10);
    AddStatic(IDC_VERSION, "", 40, 38, 190, 10);
    AddButton(IDOK, "确定", 178, 68, 50, 14, BS_DEFPUSHBUTTON);
    return TRUE;
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_BUILD, BuildLine());
    SetDlgItemText(IDC_VERSION, GetProfileText("System", "Version", "V 1.80", "TVORK.ini"));
    // The link is made by hand as a child of the dialog window, so it needs that window to exist.
    if (m_hWnd) {
        auto* pLink = new CLinkStatic(m_hWnd);
        // The same number as IDC_LINK, given as the object name because the link does not come
        // from the Add helpers.
        pLink->setObjectName(QStringLiteral("1033"));
        pLink->Attach(kProviderSite, kProviderSite);
        pLink->SetUnderlineFlag(TRUE);
        // Converted by hand from dialog units. The version line covers 38 to 48, so 52 puts the
        // link just below it, at the same left edge. FitToText comes after Attach because the size
        // depends on the text.
        pLink->move(DluToPixelX(40), DluToPixelY(52));
        pLink->FitToText();
        pLink->show();
    }
    return TRUE;
}

// ---------------------------------------------------------------------------

CAxisLineDlg::CAxisLineDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CAxisLineDlg::CreateControls()
{
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(150, 60);
    AddEdit(IDC_VALUE, 10, 10, 70, 14);
    AddCheckBox(IDC_CRITICAL, "临界线", 90, 12, 50, 10);
    AddButton(IDOK, "&K确认", 20, 38, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "&C取消", 80, 38, 50, 14);
    return TRUE;
}

BOOL CAxisLineDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    SetWindowText(m_strCaption);
    return TRUE;
}

// The field is exchanged through an int because the member is a short. The range is checked before
// narrowing: 40000 cast straight to short would become -25536. After a failed check m_nValue keeps
// its old value.
void CAxisLineDlg::DoDataExchange(CDataExchange* pDX)
{
    int nValue = m_nValue;
    DDX_Text(pDX, IDC_VALUE, nValue);
    if (pDX->m_bSaveAndValidate) {
        DDV_MinMaxInt(pDX, nValue, -32768, 32767);
        if (!pDX->Failed()) m_nValue = static_cast<short>(nValue);
    }
    DDX_Check(pDX, IDC_CRITICAL, m_bCritical);
}

// ---------------------------------------------------------------------------

CTextInputDlg::CTextInputDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

// A bare popup that the edit field fills completely. It has no buttons, so closing it is left to
// the base class's key handling.
BOOL CTextInputDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP);
    SetDialogSize(80, 9);
    AddEdit(IDC_TEXT, 0, 0, 80, 9, ES_AUTOHSCROLL);
    return TRUE;
}

BOOL CTextInputDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect rc;
    GetWindowRect(&rc);
    // m_y is the lower edge, so the height is taken off: with m_y 300 and a height of 18 the top
    // lies at 282. SWP_NOSIZE makes the two zeros for the size count for nothing.
    SetWindowPos(nullptr, m_x, m_y - rc.Height(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CTextInputDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_TEXT, m_strText);
}

// ---------------------------------------------------------------------------

CBigOrderSetDlg::CBigOrderSetDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CBigOrderSetDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP | WS_BORDER);
    SetDialogSize(190, 18);
    AddStatic(static_cast<UINT>(-1), "大单阀值:", 3, 5, 37, 10);
    AddEdit(IDC_THRESHOLD, 40, 3, 45, 12);
    AddStatic(static_cast<UINT>(-1), "手", 88, 5, 10, 10);
    AddButton(IDC_SAVE, "保存(&S)", 100, 2, 42, 14, BS_DEFPUSHBUTTON);
    AddButton(IDC_CANCEL_BTN, "取消(&Q)", 145, 2, 42, 14);
    return TRUE;
}

// Shared by saving and by closing. A refused figure such as 99 or 32001 shows the message and
// leaves the target untouched.
BOOL CBigOrderSetDlg::CheckAndStore()
{
    CString strText;
    GetDlgItemText(IDC_THRESHOLD, strText);
    // The whole figure, never the digits a wrap or a letter leaves.
    long long nValue = 0;
    if (!ParseIntegerText(strText, 100, 32000, nValue)) {
        AfxMessageBox("没有设置阀值或设置有误100-32000");
        return FALSE;
    }
    // Without a target a valid figure is still accepted, just not stored. A target has to outlive
    // the window, since OnDestroy can write to it too.
    if (m_pResult) *m_pResult = static_cast<int>(nValue);
    return TRUE;
}

void CBigOrderSetDlg::OnSave()
{
    // A refused figure keeps the dialog open for correction.
    if (!CheckAndStore()) return;
    // Set before the dialog ends, so that OnDestroy does not check and store the field a second
    // time.
    m_bChecked = TRUE;
    EndDialog(IDOK);
}

void CBigOrderSetDlg::OnCancelButton()
{
    // Tells OnDestroy to leave the field alone, so nothing is stored and no message appears.
    m_bCancelled = 1;
    EndDialog(IDCANCEL);
}

// Enter takes the same way as the save button, which has an id of its own instead of IDOK.
void CBigOrderSetDlg::OnOK()
{
    OnSave();
}

// Unlike OnCancelButton this leaves m_bCancelled at 0, so OnDestroy still reads the field and
// stores a valid figure although the result is IDCANCEL.
void CBigOrderSetDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CBigOrderSetDlg::OnDestroy()
{
    // Closing without 取消 checks the field once more.
    if (!m_bCancelled && !m_bChecked) CheckAndStore();
    // Comes last because the check above still reads the edit control.
    CDialog::OnDestroy();
}

BOOL CBigOrderSetDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == BN_CLICKED && nID == IDC_SAVE) {
        OnSave();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == IDC_CANCEL_BTN) {
        OnCancelButton();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

// ---------------------------------------------------------------------------

CVariableDlg::CVariableDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CVariableDlg::CreateControls()
{
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(150, 80);
    AddStatic(static_cast<UINT>(-1), "变量名称", 5, 7, 40, 10);
    // Only the value is edited here: the name and the default are shown
    // disabled, so neither Tab nor the opening focus stops in them.
    AddEdit(IDC_NAME, 50, 5, 90, 12, WS_DISABLED);
    AddStatic(static_cast<UINT>(-1), "缺省", 5, 23, 40, 10);
    AddEdit(IDC_DEFAULT, 50, 21, 90, 12, WS_DISABLED);
    AddStatic(static_cast<UINT>(-1), "现值", 5, 39, 40, 10);
    AddEdit(IDC_VALUE, 50, 37, 90, 12);
    AddButton(IDOK, "确认(&K)", 30, 58, 45, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消(C)", 85, 58, 45, 14);
    return TRUE;
}

BOOL CVariableDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strCaption);
    // The value selected whole: the figure typed replaces it.
    GotoDlgCtrl(GetDlgItem(IDC_VALUE));
    // FALSE says that the focus has already been placed; TRUE would let the dialog choose the
    // first control itself.
    return FALSE;
}

void CVariableDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_DEFAULT, m_nDefault);
    DDX_Text(pDX, IDC_VALUE, m_nValue);
    // The limits are those of a short, because CParamSetDlg narrows the value to one in
    // StoredValue. They are checked only when the fields are read back.
    if (pDX->m_bSaveAndValidate) DDV_MinMaxInt(pDX, m_nValue, -32768, 32767);
}

// Starts with a definition of its own, so m_pDef is not null even when the opener puts nothing in;
// the list is then built from that fresh object.
CParamSetDlg::CParamSetDlg(CWnd* pParent) : CDialog(IDD, pParent), m_pDef(std::make_unique<CIndicatorDef>()) {}

// Defined here because the header only declares CIndicatorDef, and unique_ptr needs the complete
// type to delete it.
CParamSetDlg::~CParamSetDlg() = default;

// Counterpart of the display, which shows negative values as 0: a typed 0 is stored as -1 and
// appears as 0 again, while 5 stays 5.
short CParamSetDlg::StoredValue(int nValue)
{
    return static_cast<short>(nValue == 0 ? -1 : nValue);
}

BOOL CParamSetDlg::CreateControls()
{
    SetCaption("设置变量参数");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(200, 130);
    AddListCtrl(IDC_PARAMS, 5, 5, 190, 95, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, &m_list);
    AddButton(IDC_EDIT, "修改(E)", 5, 108, 50, 14);
    AddButton(IDOK, "确认(&K)", 85, 108, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消(C)", 145, 108, 50, 14);
    return TRUE;
}

BOOL CParamSetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    CRect rc;
    m_list.GetClientRect(&rc);
    // Four equal shares, two of them for the name. A client width of 404 gives w = 100 and columns
    // of 200, 100 and 100, leaving 4 pixels free. The columns have to exist before FillList writes
    // into them.
    const int w = (rc.Width() - 4) / 4;
    m_list.InsertColumn(0, "变量名称", LVCFMT_LEFT, 2 * w);
    m_list.InsertColumn(1, "缺省", LVCFMT_LEFT, w);
    m_list.InsertColumn(2, "现值", LVCFMT_LEFT, w);
    FillList();
    return TRUE;
}

// Rows follow the order of m_params, and OnEditParam uses the row number as index into it. Sorting
// or filtering the list would make an edit hit the wrong parameter.
void CParamSetDlg::FillList()
{
    m_list.DeleteAllItems();
    for (const auto& pParam : m_pDef->m_params) {
        const int nRow = m_list.InsertItem(m_list.GetItemCount(), pParam->m_strName);
        CString s;
        s.Format("%d", static_cast<int>(pParam->m_nDefault));
        m_list.SetItemText(nRow, 1, s);
        // The current value belongs to the definition's period, while the default is one per
        // parameter.
        const int nValue = pParam->GetValue(m_pDef->m_nPeriod);
        s.Format("%d", nValue < 0 ? 0 : nValue);
        m_list.SetItemText(nRow, 2, s);
    }
}

// Virtual, so a derived class can supply the answer without running a modal window.
int CParamSetDlg::RunVariable(CVariableDlg& dlg)
{
    return dlg.DoModal();
}

void CParamSetDlg::OnEditParam()
{
    const int nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    // Also catches a double click or the button with no row selected, where GetNextItem gives -1.
    if (nRow < 0 || nRow >= static_cast<int>(m_pDef->m_params.size())) return;
    CIndicatorParam& param = *m_pDef->m_params[static_cast<size_t>(nRow)];
    CVariableDlg dlg(this);
    dlg.m_strCaption = "修改变量";
    dlg.m_strName = param.m_strName;
    dlg.m_nDefault = param.m_nDefault;
    const int nValue = param.GetValue(m_pDef->m_nPeriod);
    dlg.m_nValue = nValue < 0 ? 0 : nValue;
    if (RunVariable(dlg) != IDOK) return;
    // Goes into the dialog's own definition at once, and a later Cancel does not undo it. The
    // opener should therefore take m_pDef over only after IDOK.
    param.SetValue(m_pDef->m_nPeriod, StoredValue(dlg.m_nValue));
    FillList();
}

BOOL CParamSetDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nID == IDC_EDIT && nCode == BN_CLICKED) {
        OnEditParam();
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

BOOL CParamSetDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    // A double click on the list does the same as the edit button; OnEditParam works from the
    // selected row, not from the click position.
    if (nID == IDC_PARAMS && pHdr && pHdr->code == NM_DBLCLK) {
        OnEditParam();
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

// ---------------------------------------------------------------------------

CSliderColorDlg::CSliderColorDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CSliderColorDlg::CreateControls()
{
    SetCaption("设置滑动条滑块色");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(150, 80);
    const char* const labels[] = {"红", "绿", "蓝"};
    for (int i = 0; i < 3; ++i) {
        AddStatic(static_cast<UINT>(-1), labels[i], 10, 8 + i * 16, 15, 10);
        // Counts on the red, green and blue ids being consecutive: 1241, 1242 and 1243. Each row
        // lies 16 units below the previous one.
        AddEdit(static_cast<UINT>(IDC_RED + i), 30, 6 + i * 16, 50, 12);
    }
    AddButton(IDOK, "确定", 95, 8, 45, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 95, 28, 45, 14);
    return TRUE;
}

void CSliderColorDlg::DoDataExchange(CDataExchange* pDX)
{
    // Each a byte of the colour: a larger figure would run into the next.
    DDX_Text(pDX, IDC_RED, m_nRed);
    DDV_MinMaxInt(pDX, m_nRed, 0, 255);
    DDX_Text(pDX, IDC_GREEN, m_nGreen);
    DDV_MinMaxInt(pDX, m_nGreen, 0, 255);
    DDX_Text(pDX, IDC_BLUE, m_nBlue);
    DDV_MinMaxInt(pDX, m_nBlue, 0, 255);
}

void CSliderColorDlg::OnOK()
{
    // A component out of range keeps the dialog open and m_color as it was.
    if (!UpdateData(TRUE)) return;
    // Packs red into the lowest byte, then green and blue, as COLORREF does: 255, 128, 0 gives 255
    // + 32768 = 33023. The reverse is not done on opening, so the opener has to set the three
    // components itself.
    m_color = static_cast<COLORREF>(m_nRed + m_nGreen * 256 + m_nBlue * 65536);
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------

CBlankDlg::CBlankDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CBlankDlg::CreateControls()
{
    SetCaption("Dialog");
    SetDialogSize(100, 50);
    return TRUE;
}

// Destroys the window directly instead of ending a modal loop, so no IDOK result is delivered.
void CBlankDlg::OnOK()
{
    DestroyWindow();
}

// ---------------------------------------------------------------------------

CExitConfirmDlg::CExitConfirmDlg(CWnd* pParent) : CBlockPopupDlg(IDD, pParent) {}

// Adds no controls: the message and the buttons are drawn by m_block, which also gets the mouse
// releases.
BOOL CExitConfirmDlg::CreateControls()
{
    SetDialogStyle(WS_POPUP | WS_BORDER);
    SetDialogSize(200, 80);
    return TRUE;
}

BOOL CExitConfirmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Host, message and title are handed over before Init. They are copied here, so the opener has
    // to set m_strMessage and m_strCaption before the popup opens.
    m_block.m_pHostWnd = this;
    m_block.m_strMessage = m_strMessage;
    m_block.m_strTitle = m_strCaption;
    m_block.Init();
    CRect rc;
    GetClientRect(&rc);
    m_block.SetRect(rc.left, rc.top, rc.right, rc.bottom);
    return TRUE;
}

void CExitConfirmDlg::OnOK()
{
    // A click reaches the panel twice (press and release): the first answers.
    if (!IsWindowVisible()) return;
    // Ends the dialog before the callback, so the popup is already hidden while the action runs
    // and a second call stops at the visibility test. The callback may be left empty.
    EndDialog(IDOK);
    if (m_onConfirm) m_onConfirm();
}

void CExitConfirmDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    CBlockPopupDlg::OnLButtonUp(nFlags, point);
    m_block.LButtonUp(point);
}

void CExitConfirmDlg::OnPaint(CDC* pDC)
{
    m_block.Draw(pDC, TRUE);
}

void CExitConfirmDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Keeps the drawn panel as large as the client area, the same rectangle that OnInitDialog
    // gives it.
    m_block.SetRect(0, 0, cx, cy);
}



