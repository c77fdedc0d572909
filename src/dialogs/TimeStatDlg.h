// The period statistics popup "时段统计" of the charts: a caption-less
// window whose whole face is drawn by the screen block CTimeStatBlock, with
// arrow buttons that move either end of the stretch by one record.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "dialogs/RangeStat.h"
#include "dialogs/BlockPopupDlg.h"
#include "platform/Dialog.h"
#include "platform/GdiObjects.h"

struct BarRecord;
class CGoods;

class CTimeStatBlock : public CBlockBase
{
public:
    // Button rectangles, in the order the block keeps them.
    enum : int { BTN_START_RIGHT = 0, BTN_START_LEFT, BTN_END_RIGHT, BTN_END_LEFT, BTN_CLOSE, BTN_COUNT };

    CTimeStatBlock();

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void AddData() override {}
    void RemoveData() override {}
    void Data(BOOL bDraw) override { (void)bDraw; }

    // The values of the stretch as they are drawn.
    RangeStatTexts Values() const;

    CGoods* m_pStock = nullptr;
    BOOL m_bBarMode = TRUE;
    short m_nPeriod = 0;
    BOOL m_bThreeDecimals = FALSE;
    std::vector<char> m_records;  // bars or minute records, owned
    short m_nCount = 0;
    short m_nStart = 0;
    short m_nEnd = 0;
    int m_nFirstIndex = 0;
    int m_nViewEnd = 0;
    int m_nLimit = 0;
    CRect m_rcBlock;
    CRect m_rcButtons[BTN_COUNT];
    int m_nHover = -1;
    CFont m_font;
    CWnd* m_pHostWnd = nullptr;

private:
    void DrawButton(CDC* pDC, int nButton) const;
    void Redraw();
};

class CTimeStatDlg : public CBlockPopupDlg
{
public:
    enum : int { IDD = 418 };

    explicit CTimeStatDlg(CWnd* pParent = nullptr);

    // Input, set before DoModal.
    short m_nCount = 0;
    const void* m_pMinutes = nullptr;  // minute records of RANGE_MINUTE_RECORD_BYTES each
    const BarRecord* m_pBars = nullptr;
    int m_nFullCode = 0;
    int m_nFirstIndex = 0;
    int m_nViewEnd = 0;
    int m_nLimit = 0;
    short m_nStart = 0;
    short m_nEnd = 0;
    short m_nPeriod = 0;
    int m_bBarMode = 0;

    CTimeStatBlock m_block;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnPaint(CDC* pDC) override;
    CBlockBase* PopupBlock() override { return &m_block; }
    CRect PopupCloseRect() override { return m_block.m_rcButtons[CTimeStatBlock::BTN_CLOSE]; }
};

// The bar-range statistics dialog "时段统计" of the signal review: the same
// values in static controls, with four arrow buttons.
class CBarRangeStatDlg : public CDialog
{
public:
    enum : int {
        IDD = 178,
        IDC_START_TIME = 1144,
        IDC_END_TIME = 1145,
        IDC_COUNT = 1146,
        IDC_START_LEFT = 1147,
        IDC_START_RIGHT = 1148,
        IDC_END_LEFT = 1149,
        IDC_END_RIGHT = 1150,
        IDC_OPEN = 1151,
        IDC_HIGH = 1152,
        IDC_LOW = 1153,
        IDC_LAST = 1154,
        IDC_AVERAGE = 1155,
        IDC_CHANGE = 1156,
        IDC_VOLUME = 1157,
        IDC_CAPITAL = 1158,
        IDC_TURNOVER = 1159,
        IDC_AMOUNT = 1160,
        IDC_AMPLITUDE = 1161,
        IDC_AVERAGE_LABEL = 1222,
    };

    explicit CBarRangeStatDlg(CWnd* pParent = nullptr);

    void Refresh();
    // Hands over a copy of the records (bars, or minute records without
    // bBarMode).
    void SetRecords(const void* pRecords, int nCount, BOOL bBarMode);

    CGoods* m_pStock = nullptr;
    int m_bBarMode = 1;
    short m_nPeriod = 0;
    int m_bThreeDecimals = 0;
    std::vector<char> m_records;
    short m_nCount = 0;
    short m_nStart = 0;
    short m_nEnd = 0;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
};
