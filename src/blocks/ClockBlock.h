// A small pane showing the time as HH:MM:SS: the quote server's time once it
// has sent one, otherwise the local computer's. Its tip tells which of the
// two is shown and gives the trading date.
#pragma once

#include "blocks/BlockBase.h"

class CClockBlock : public CBlockBase
{
public:
    CClockBlock() = default;
    ~CClockBlock() override;

    // Draws off screen and copies the block in one go; nothing when the
    // off-screen bitmap cannot be made.
    void Draw(CDC* pDC, BOOL bErase) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    void DrawClock(CDC* pDC, BOOL bErase);
    // The text shown now.
    static CString GetClockText();
    // The date (YYYYMMDD) and time of day (HHMMSS) the program shows as now:
    // the quote server's once it has sent them, otherwise the computer's.
    static void GetShownNow(int& nDate, int& nTime);
};

constexpr COLORREF CLOCK_FILL = RGB(30, 30, 30);
constexpr COLORREF CLOCK_EDGE = RGB(73, 73, 73);
