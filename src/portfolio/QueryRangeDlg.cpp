/*
 * Asks for a period and a stock, or all stocks, and hands them back in public members that the
 * caller reads after DoModal returns IDOK. The caller sets m_pOwner before that, because
 * OnInitDialog fills the stock box from the owner's records; without an owner no stock is offered.
 * OnOK reads the controls back and closes the dialog only if the start is not later than the end.
 */
#include "portfolio/QueryRangeDlg.h"

#include <algorithm>
#include <vector>

#include "data/DataTables.h"
#include "platform/Controls.h"
#include "portfolio/OperationDlg.h"
#include "portfolio/PortfolioDlg.h"

namespace {

constexpr char kAllStocks[] = "全部股票";

}  // namespace

CQueryRangeDlg::CQueryRangeDlg(CWnd* pParent) : CDialog(IDD, pParent), m_timeStart(0), m_timeEnd(0) {}

BOOL CQueryRangeDlg::CreateControls()
{
    SetCaption("查询范围设置");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(200, 100);
    AddGroupBox(0xFFFF, "", 6, 4, 188, 66);
    AddStatic(0xFFFF, "股票代码", 14, 16, 40, 10);
    AddComboBox(IDC_STOCK, 60, 14, 124, 100, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL);
    AddStatic(0xFFFF, "起始日期", 14, 34, 40, 10);
    AddDateTime(IDC_START, 60, 32, 124, 13, DTS_LONGDATEFORMAT);
    AddStatic(0xFFFF, "终止日期", 14, 52, 40, 10);
    AddDateTime(IDC_END, 60, 50, 124, 13, DTS_LONGDATEFORMAT);
    AddButton(IDOK, "确认", 40, 78, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 110, 78, 50, 14);
    return TRUE;
}

void CQueryRangeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_DateTimeCtrl(pDX, IDC_START, m_timeStart);
    DDX_DateTimeCtrl(pDX, IDC_END, m_timeEnd);
    // Read on the way out alone; OnInitDialog makes the box's first selection itself.
    if (pDX->m_bSaveAndValidate) DDX_CBString(pDX, IDC_STOCK, m_strStock);
}

BOOL CQueryRangeDlg::OnInitDialog()
{
    m_timeStart = CTime(1990, 1, 1, 0, 0, 0);
    m_timeEnd = GetDataTables().GetTradeDate();
    // The query compares the records' 32-bit times.
    LimitToRecordDays(dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_START)));
    LimitToRecordDays(dynamic_cast<CDateTimeCtrl*>(GetDlgItem(IDC_END)));
    auto* pBox = dynamic_cast<CComboBox*>(GetDlgItem(IDC_STOCK));
    std::vector<CString> codes;
    if (m_pOwner) {
        for (const AccountRecord& rec : m_pOwner->GetRecords()) {
            // Records of other types, dividends among them, put no stock in the box; a stock with
            // several records is listed once.
            if (rec.type != OP_BUY && rec.type != OP_SELL && rec.type != OP_BONUS && rec.type != OP_RIGHTS) continue;
            const CString code = GetRecordCode(rec);
            if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
            codes.push_back(code);
            pBox->AddString(code + " " + m_pOwner->GetStockName(code));
        }
    }
    if (!codes.empty()) {
        // The box sorts its entries, so the index AddString returns is needed to select this one.
        pBox->SetCurSel(pBox->AddString(kAllStocks));
        m_strStock = kAllStocks;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CQueryRangeDlg::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (m_timeStart > m_timeEnd) {
        AfxMessageBox("查询开始时间不能晚于查询结束时间!", MB_OK);
        return;
    }
    EndDialog(IDOK);
}
