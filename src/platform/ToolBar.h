// A toolbar as a small floating tool window: picture buttons with command
// ids, laid out in rows that end after each button with the wrapped style.
// A click sends the command to the owner window (WM_COMMAND).
#pragma once

#include <vector>

#include "platform/Wnd.h"

class CImageList;

constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_WRAPPED = 0x0100;

class CToolBar : public CWnd
{
public:
    CToolBar();
    ~CToolBar() override;

    // A hidden floating bar owned by the window; FALSE when it cannot be made.
    BOOL CreateBar(CWnd* pOwner, const CString& strTitle, UINT nID);
    // The buttons' commands (0 a separator); images by index from the list.
    BOOL SetButtons(const UINT* pIDs, int nCount);
    void SetImageList(const CImageList* pImageList);
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    // The text shown when the pointer rests on a button.
    void SetButtonTip(int nIndex, const CString& strTip);
    CString GetButtonTip(int nIndex) const;
    // The borders around the buttons in pixels.
    void SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom);
    // Lays the buttons out again (after style changes).
    void RecalcLayout();
    // Floats the bar with its top-left corner at the screen point.
    void FloatAt(int x, int y);
    // Rows of buttons as laid out: the number of buttons in each row.
    std::vector<int> GetRows() const;

protected:
    struct Button
    {
        UINT nID;
        UINT nStyle;
        QWidget* pWidget;
        CString strTip;
    };
    std::vector<Button> m_buttons;
    const CImageList* m_pImages = nullptr;
    CWnd* m_pOwner = nullptr;
    CRect m_rcBorders{2, 2, 2, 2};
};
