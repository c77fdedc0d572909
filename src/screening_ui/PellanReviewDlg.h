// The Pellan signal review (Pellan揭密): one stock, chosen by typing its code
// into the keyboard wizard, and a date range; the button opens the bar-range
// statistics over that stock's day bars with the average cost price.
#pragma once

#include <vector>

#include "data/BarFile.h"
#include "platform/ControlsBasic.h"
#include "platform/DateTime.h"
#include "platform/Dialog.h"

class CGoods;

class CPellanReviewDlg : public CDialog
{
public:
    enum : int { IDD = 193, IDC_CODE = 1194, IDC_START = 1195, IDC_END = 1196 };

    explicit CPellanReviewDlg(CWnd* pParent = nullptr);

    // Letters and digits go to the keyboard wizard, whatever it answers.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A wizard entry: a stock's "%07ld" code becomes the chosen stock.
    void OnWizardEntry(int nKind, const CString& strCode);
    // "Pellan揭密": the statistics dialog over the chosen range.
    void OnReview();

    // The bars and the range the statistics open with; FALSE when nothing
    // opens (no stock, an unknown code, no bars).
    static BOOL PrepareReview(int nFullCode, int nStartDate, int nEndDate, std::vector<BarRecord>& bars,
                              short& nStart, short& nEnd);

    CTime m_timeStart;
    CTime m_timeEnd;
    int m_nFullCode = 0;
    CEdit m_edCode;

protected:
    BOOL CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};
