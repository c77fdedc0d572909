#include "dialogs/ExRightEditDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/Controls.h"

namespace {

constexpr UINT kStaticId = 0xFFFF;

// The value × 1000 rounded half away from zero (so -5 is -5000, as 5 is
// 5000), in 64 bits.
long long Thousandths(double dValue)
{
    const double d = dValue * 1000.0;
    if (!(std::fabs(d) < 9.0e18)) return d < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    return static_cast<long long>(d < 0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
}

// Kept within the record's 32 bits whatever a caller passes; the dialog
// refuses a figure beyond them before it comes here.
int32_t Within32(long long n)
{
    return static_cast<int32_t>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

// The largest figures the record holds: per ten shares in hundredths, a
// price in thousandths, both 32-bit.
constexpr double kLargestPerTen = INT32_MAX / 100.0;
constexpr double kLargestPrice = INT32_MAX / 1000.0;

}  // namespace

CExRightEditDlg::CExRightEditDlg(CWnd* pParent) : CDialog(IDD, pParent), m_time(0) {}

double CExRightEditDlg::PerTenFromStored(int32_t nStored)
{
    return nStored * 10.0 / 1000.0;
}

int32_t CExRightEditDlg::StoredFromPerTen(double dPerTen)
{
    return Within32(Thousandths(dPerTen) / 10);
}

double CExRightEditDlg::PriceFromStored(int32_t nStored)
{
    return nStored / 1000.0;
}

int32_t CExRightEditDlg::StoredFromPrice(double dPrice)
{
    return Within32(Thousandths(dPrice));
}

void CExRightEditDlg::SetFromRecord(const ExRightRecord& rec)
{
    m_time = CTime(rec.m_nDate / 10000, rec.m_nDate / 100 % 100, rec.m_nDate % 100, 0, 0, 0);
    m_dDividend = PerTenFromStored(rec.m_nDividend);
    m_dBonusShares = PerTenFromStored(rec.m_nBonusShares);
    m_dRightsShares = PerTenFromStored(rec.m_nRightsShares);
    m_dRightsPrice = PriceFromStored(rec.m_nRightsPrice);
}

ExRightRecord CExRightEditDlg::ToRecord() const
{
    ExRightRecord rec;
    std::memset(&rec, 0, sizeof rec);
    rec.m_nDate = m_time.GetYear() * 10000 + m_time.GetMonth() * 100 + m_time.GetDay();
    rec.m_nDividend = StoredFromPerTen(m_dDividend);
    rec.m_nBonusShares = StoredFromPerTen(m_dBonusShares);
    rec.m_nRightsShares = StoredFromPerTen(m_dRightsShares);
    rec.m_nRightsPrice = StoredFromPrice(m_dRightsPrice);
    return rec;
}

BOOL CExRightEditDlg::CreateControls()
{
    SetCaption("除权数据");
    SetDialogStyle(DS_MODALFRAME | WS_CAPTION | WS_SYSMENU);
    SetDialogSize(150, 132);
    AddStatic(kStaticId, "除权日期:", 10, 10, 40, 10);
    AddDateTime(IDC_DATE, 55, 8, 85, 12);
    AddGroupBox(kStaticId, "每十股", 7, 26, 136, 60);
    AddStatic(kStaticId, "红利:", 15, 40, 35, 10);
    AddEdit(IDC_DIVIDEND, 55, 38, 80, 12, ES_AUTOHSCROLL);
    AddStatic(kStaticId, "送股:", 15, 54, 35, 10);
    AddEdit(IDC_BONUS_SHARES, 55, 52, 80, 12, ES_AUTOHSCROLL);
    AddStatic(kStaticId, "配股:", 15, 68, 35, 10);
    AddEdit(IDC_RIGHTS_SHARES, 55, 66, 80, 12, ES_AUTOHSCROLL);
    AddStatic(kStaticId, "配股价:", 15, 94, 35, 10);
    AddEdit(IDC_RIGHTS_PRICE, 55, 92, 80, 12, ES_AUTOHSCROLL);
    AddButton(IDOK, "确定", 20, 112, 50, 14, BS_DEFPUSHBUTTON);
    AddButton(IDCANCEL, "取消", 80, 112, 50, 14);
    return TRUE;
}

void CExRightEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_DateTimeCtrl(pDX, IDC_DATE, m_time);
    // A figure the record cannot hold is refused and told, never cut to it;
    // so is one below 0, which no list, description or adjustment takes.
    DDX_Text(pDX, IDC_RIGHTS_SHARES, m_dRightsShares);
    DDV_MinMaxDouble(pDX, m_dRightsShares, 0, kLargestPerTen);
    DDX_Text(pDX, IDC_RIGHTS_PRICE, m_dRightsPrice);
    DDV_MinMaxDouble(pDX, m_dRightsPrice, 0, kLargestPrice);
    DDX_Text(pDX, IDC_DIVIDEND, m_dDividend);
    DDV_MinMaxDouble(pDX, m_dDividend, 0, kLargestPerTen);
    DDX_Text(pDX, IDC_BONUS_SHARES, m_dBonusShares);
    DDV_MinMaxDouble(pDX, m_dBonusShares, 0, kLargestPerTen);
}
