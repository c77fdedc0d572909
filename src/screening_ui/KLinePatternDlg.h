// The K-line pattern screen (Ｋ线组合选股): one of eighteen candlestick
// patterns over the newest bars of a period, with an ex-rights adjustment and
// a base day up to 31 trading days back; the hits are saved as the sector
// named after the pattern in the class "K线组合选股".
#pragma once

#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"
#include "platform/ScrollBar.h"

class CKLinePatternDlg : public CDialog
{
public:
    enum : int {
        IDD = 173,
        IDC_PERIOD_FIRST = 1002,
        IDC_BASE_DAY = 1018,
        IDC_BASE_LABEL = 1030,
        IDC_PATTERNS = 1054,
        IDC_ADJUST_FIRST = 1116,
        IDC_RANGE_LABEL = 1175,
        IDC_RANGE = 1176,
    };
    static constexpr int kMaxBaseDay = 31;

    explicit CKLinePatternDlg(CWnd* pParent = nullptr);

    // The base-day position 0..31: the offset is 31 - position.
    void SetBaseDay(int nPos);
    // The base-day bar: a line moves one day, a page five, a released thumb
    // goes where it was let go; the position stays within 0..31.
    void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar);
    void OnSelectRange();

    CString m_strPattern;
    int m_nPeriod = 0;   // 日线, 周线, 月线, 年线
    int m_nAdjust = 0;   // 不修正, 上修正, 下修正
    short m_nOffset = 0;
    CStockGroup m_group;
    CComboBox m_cbPatterns;
    // The base day: position 31 is the newest bar, each step left one
    // trading day earlier.
    CScrollBar m_sbBaseDay;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The worker of the pattern screen: the progress dialog in.
UINT KLinePatternScreenProc(void* pDialog);
