// The small "除权数据" dialog: the date and the four values of one ex-rights
// record. 红利, 送股 and 配股 are entered per ten shares, 配股价 in yuan.
#pragma once

#include "data/ExRight.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"

class CExRightEditDlg : public CDialog
{
public:
    enum : int {
        IDD = 189,
        IDC_DATE = 1111,
        IDC_BONUS_SHARES = 1191,
        IDC_RIGHTS_SHARES = 1192,
        IDC_RIGHTS_PRICE = 1193,
        IDC_DIVIDEND = 1194,
    };

    explicit CExRightEditDlg(CWnd* pParent = nullptr);

    // The dialog's values from a record, and a record (code and reserved
    // words zero) from the values.
    void SetFromRecord(const ExRightRecord& rec);
    ExRightRecord ToRecord() const;

    // Per ten shares <-> thousandths per share, yuan <-> thousandths.
    static double PerTenFromStored(int32_t nStored);
    static int32_t StoredFromPerTen(double dPerTen);
    static double PriceFromStored(int32_t nStored);
    static int32_t StoredFromPrice(double dPrice);

    CTime m_time;
    double m_dRightsShares = 0.0;
    double m_dRightsPrice = 0.0;
    double m_dDividend = 0.0;
    double m_dBonusShares = 0.0;

protected:
    BOOL CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
