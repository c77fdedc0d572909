/*
 * Edits a tax rate and a handling charge for each of eight stock classes. OnInitDialog builds the
 * tree and loads the figures into m_rates; picking a class shows its pair in the two edits, and
 * leaving it stores them back after a check. Nothing is written to the settings file until OnOK
 * has stored the last edits and the user has confirmed. The m_bSetting counter, raised while the
 * code itself changes the tree or the edits, keeps the handlers from taking that for user input.
 */
#include "portfolio/TaxRateDlg.h"

#include "platform/Controls.h"
#include "platform/Profile.h"
#include "platform/StoreWatcher.h"
#include "portfolio/FeeRate.h"
#include "portfolio/FigureText.h"

namespace {

constexpr char kIniFile[] = "TVORK.ini";
constexpr char kTooHigh[] = "税率不能大于2%";

}  // namespace

CTaxRateDlg::CTaxRateDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CTreeCtrl* CTaxRateDlg::GetTree() const
{
    return dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE));
}

BOOL CTaxRateDlg::CreateControls()
{
    SetCaption("税率设置");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(280, 130);
    AddTreeCtrl(IDC_TREE, 7, 7, 90, 116, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER);
    AddGroupBox(0xFFFF, "", 104, 4, 170, 96);
    AddStatic(0xFFFF, "税率", 112, 20, 30, 10);
    AddEdit(IDC_TAX, 146, 18, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "%", 210, 20, 10, 10);
    AddStatic(0xFFFF, "（印花税、佣金税等）", 112, 36, 150, 10);
    AddStatic(0xFFFF, "手续费", 112, 56, 30, 10);
    AddEdit(IDC_FEE, 146, 54, 60, 13, WS_BORDER | ES_AUTOHSCROLL);
    AddStatic(0xFFFF, "（过户费、附加费、其它费）", 112, 72, 150, 10);
    AddButton(IDOK, "确认", 130, 108, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 200, 108, 50, 14);
    return TRUE;
}

void CTaxRateDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TAX, m_fTaxRate);
    DDX_Text(pDX, IDC_FEE, m_fFee);
}

BOOL CTaxRateDlg::OnInitDialog()
{
    CTreeCtrl* pTree = GetTree();
    ++m_bSetting;
    HTREEITEM hRoot = pTree->InsertItem("股票分类");
    pTree->SetItemData(hRoot, NO_CLASS);
    // Leaves are numbered in the order they are made: 沪市 gets 0 to 3 and 深市 4 to 7, so 基金 under 深市
    // is 6. The number indexes m_rates and picks the settings keys, so reordering the texts would
    // move the figures to other classes.
    int nClass = 0;
    for (const char* market : {"沪市", "深市"}) {
        HTREEITEM hMarket = pTree->InsertItem(market, hRoot);
        pTree->SetItemData(hMarket, NO_CLASS);
        for (const char* kind : {"A股", "B股", "基金", "其它"}) {
            HTREEITEM hClass = pTree->InsertItem(kind, hMarket);
            pTree->SetItemData(hClass, static_cast<DWORD_PTR>(nClass++));
        }
    }
    pTree->Expand(hRoot, TVE_EXPAND);
    --m_bSetting;
    for (int i = 0; i < FEE_CLASS_COUNT; ++i) {
        float fRate = 0, fCharge = 0;
        ReadFeeClass(i, &fRate, &fCharge);
        // ReadFeeClass gives the rate as a fraction; the dialog holds it in per cent.
        m_rates[i][0] = PercentOf(fRate);
        m_rates[i][1] = fCharge;
    }
    ShowClass(NO_CLASS);
    return TRUE;
}

// A number of 100 or above, such as NO_CLASS, stands for a branch of the tree: both edits then
// show 0 and are disabled. m_nClass records which class later edits belong to.
void CTaxRateDlg::ShowClass(int nClass)
{
    m_nClass = nClass;
    const BOOL bClass = nClass < 100;
    m_fTaxRate = bClass ? m_rates[nClass][0] : 0;
    m_fFee = bClass ? m_rates[nClass][1] : 0;
    ++m_bSetting;
    UpdateData(FALSE);
    --m_bSetting;
    GetDlgItem(IDC_TAX)->EnableWindow(bClass);
    GetDlgItem(IDC_FEE)->EnableWindow(bClass);
}

BOOL CTaxRateDlg::StoreEdits()
{
    if (m_nClass >= 100) return TRUE;
    // A figure refused (no number, or more digits than the rate keeps) has
    // been told about: the class stays, with the keyboard in the field.
    if (!UpdateData(TRUE)) return FALSE;
    // Exactly 2 passes. Both figures are stored after this check, so a refused rate leaves m_rates
    // unchanged.
    if (m_fTaxRate > 2) {
        AfxMessageBox(kTooHigh, MB_OK);
        return FALSE;
    }
    m_rates[m_nClass][0] = m_fTaxRate;
    m_rates[m_nClass][1] = m_fFee;
    return TRUE;
}

BOOL CTaxRateDlg::OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult)
{
    // A refused rate keeps the selection where the edits belong: the tree
    // moved on while the edits kept the class before, and the class clicked
    // could not be clicked again to be shown.
    if (nID == IDC_TREE && pHdr->code == TVN_SELCHANGING) {
        *pResult = m_bSetting || StoreEdits() ? 0 : 1;
        return TRUE;
    }
    if (nID == IDC_TREE && pHdr->code == TVN_SELCHANGED) {
        *pResult = 0;
        // A selection made while OnInitDialog fills the tree is ignored; the rates are not loaded
        // until after that.
        if (m_bSetting) return TRUE;
        const auto* pNm = reinterpret_cast<const NMTREEVIEW*>(pHdr);
        const DWORD_PTR data = pNm->itemNew.hItem ? GetTree()->GetItemData(pNm->itemNew.hItem) : NO_CLASS;
        ShowClass(data < 100 ? static_cast<int>(data) : NO_CLASS);
        return TRUE;
    }
    return CDialog::OnNotify(nID, pHdr, pResult);
}

BOOL CTaxRateDlg::OnCommand(UINT nID, UINT nCode)
{
    if (nCode == EN_CHANGE && (nID == IDC_TAX || nID == IDC_FEE) && !m_bSetting) {
        CString text;
        GetDlgItemText(nID, text);
        // A leading minus is refused as soon as it is typed; clearing the field changes it again,
        // which m_bSetting hides.
        if (text.Left(1) == "-") {
            AfxMessageBox(nID == IDC_TAX ? "税率不能为负数" : "手续费不能为负数", MB_OK);
            ++m_bSetting;
            SetDlgItemText(nID, "");
            --m_bSetting;
            GotoDlgCtrl(GetDlgItem(nID));
        }
        return TRUE;
    }
    return CDialog::OnCommand(nID, nCode);
}

BOOL CTaxRateDlg::WriteSettings() const
{
    // A failed write does not end the loop: the remaining keys are still tried, and the result
    // tells that one failed.
    BOOL bOk = TRUE;
    for (int i = 0; i < FEE_CLASS_COUNT; ++i) {
        // Four decimals at least, as ever; more where the figure typed has
        // them (0.0125 per cent is 0.000125), so none is rounded away.
        const CString rate = FractionText(m_rates[i][0], 4);
        const CString charge = FigureText(m_rates[i][1], 4);
        bOk &= WritePrivateProfileString("TAX RATE", FeeClassKey(i), rate, kIniFile);
        bOk &= WritePrivateProfileString("HANDLE CHARGE", FeeClassKey(i), charge, kIniFile);
    }
    return bOk;
}

// Answering no, or a failed write, leaves the dialog open with its figures. The change is
// announced only after the write has succeeded, so that whoever reads the rates again finds the
// new ones.
void CTaxRateDlg::OnOK()
{
    if (!StoreEdits()) return;
    if (MessageBox("请确认修改股票税率操作?", "股票管理", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (!WriteSettings()) {
        AfxMessageBox("保存税率设置出错，操作失败！", MB_OK | MB_ICONERROR);
        return;
    }
    // The fees are read anew at each use; a window showing figures made
    // with them follows.
    AnnounceStoreChange(STORED_TAX_RATES);
    EndDialog(IDOK);
}
