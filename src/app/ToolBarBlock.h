// The row of picture buttons across the top of the main view: back, page up
// and down, home page, self-selected stocks, connect, intraday and K-line
// charts, layouts, period, news, company data, ex-rights prices, the product
// zone, tutorials and help. A screen block: the view places, draws and ticks
// it and passes it the mouse while the pointer is over it.
#pragma once

#include <memory>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "platform/Picture.h"

constexpr int TOOLBAR_BUTTON_COUNT = 20;
constexpr UINT PNG_TOOLBAR_BACK = 1580;
constexpr UINT PNG_TOOLBAR_FIRST_FACE = 1581;
constexpr UINT PNG_TOOLBAR_SEPARATOR = 1641;

class CExitConfirmDlg;

class CToolBarBlock : public CBlockBase
{
public:
    CToolBarBlock();
    ~CToolBarBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    void LButtonDblClk(CPoint) override {}
    void OnTimer() override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    // Runs the action of the button with the command number (index + 1).
    void RunButton(int nCommand);
    // The exit button's borderless question "确定要退出系统吗？", made once
    // without a parent and shown again on every later press.
    void ShowExitConfirm();
    static BOOL IsHidden(int nIndex);
    // The tip of a button (NULL for none).
    static const char* TipOf(int nIndex);

    CImageButton m_buttons[TOOLBAR_BUTTON_COUNT];
    CPicture m_imgBack;
    CPicture m_imgSeparator;
    CRect m_rcSeparators[3];
    std::unique_ptr<CExitConfirmDlg> m_pExitDlg;
};
