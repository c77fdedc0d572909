/*
 * Builds a tool window of fixed-size picture buttons and posts the id of a clicked one to the
 * owner. The button vector is the shared state: SetButtons rebuilds it, applies the remembered
 * image list and lays the buttons out. The wrapped style held in each entry decides where rows
 * end, both for the layout and for GetRows. A later change of style or borders shows only after
 * RecalcLayout.
 */
#include "platform/ToolBar.h"

#include <QIcon>
#include <QToolButton>

#include "platform/Gbk.h"
#include "platform/ImageListIcon.h"
#include "platform/Picture.h"
#include "platform/WindowRoles.h"

namespace {

constexpr int kButtonSize = 28;

}  // namespace

CToolBar::CToolBar() = default;

CToolBar::~CToolBar() = default;

BOOL CToolBar::CreateBar(CWnd* pOwner, const CString& strTitle, UINT nID)
{
    m_pOwner = pOwner;
    if (!CreateEx(WS_EX_TOOLWINDOW, strTitle, WS_POPUP | WS_CAPTION, CRect(0, 0, 40, 40), pOwner, nID)) return FALSE;
    ShowWindow(SW_HIDE);
    MakeKeylessBar(this, pOwner);
    return TRUE;
}

// Bad arguments, or a bar without its window, leave the present buttons alone. Otherwise every
// entry is made anew, so wrapped styles and tips set earlier are gone and must be set again.
BOOL CToolBar::SetButtons(const UINT* pIDs, int nCount)
{
    if (!m_hWnd || nCount < 0 || (!pIDs && nCount > 0)) return FALSE;
    for (Button& b : m_buttons) delete b.pWidget;
    m_buttons.clear();
    for (int i = 0; i < nCount; ++i) {
        auto* pButton = new QToolButton(m_hWnd);
        pButton->setAutoRaise(true);
        pButton->setFocusPolicy(Qt::NoFocus);
        const UINT nID = pIDs[i];
        // The id is captured by value because the caller's array need not outlive this call. With
        // the button as context, the connection ends when the button is deleted.
        QObject::connect(pButton, &QToolButton::clicked, pButton, [this, nID] {
            if (m_pOwner && m_pOwner->IsWindow()) m_pOwner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(nID), 0), 0);
        });
        // A separator is a disabled button, so it cannot be clicked yet takes a full button's
        // width.
        pButton->setEnabled(nID != 0);
        m_buttons.push_back({nID, TBBS_BUTTON, pButton, CString()});
    }
    SetImageList(m_pImages);
    RecalcLayout();
    return TRUE;
}

void CToolBar::SetImageList(const CImageList* pImageList)
{
    m_pImages = pImageList;
    if (!pImageList) return;
    int nImage = 0;
    for (Button& b : m_buttons) {
        // Separators use up no image: ids 10, 0, 11 get image 0, none and image 1.
        if (b.nID == 0) continue;
        auto* pButton = static_cast<QToolButton*>(b.pWidget);
        if (nImage < pImageList->GetImageCount()) {
            // The image list draws through a device context; a plain copy of
            // its picture is what the button shows.
            pButton->setIcon(platform_detail::ImageListIcon(*pImageList, nImage));
            pButton->setIconSize(QSize(pImageList->GetImageSize().cx, pImageList->GetImageSize().cy));
        }
        ++nImage;
    }
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetButtonCount() ? m_buttons[static_cast<size_t>(nIndex)].nID : 0;
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetButtonCount() ? m_buttons[static_cast<size_t>(nIndex)].nStyle : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex >= 0 && nIndex < GetButtonCount()) m_buttons[static_cast<size_t>(nIndex)].nStyle = nStyle;
}

void CToolBar::SetButtonTip(int nIndex, const CString& strTip)
{
    if (nIndex < 0 || nIndex >= GetButtonCount()) return;
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    b.strTip = strTip;
    b.pWidget->setToolTip(GbkToQString(strTip));
}

CString CToolBar::GetButtonTip(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetButtonCount() ? m_buttons[static_cast<size_t>(nIndex)].strTip : CString();
}

void CToolBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_rcBorders = CRect(cxLeft, cyTop, cxRight, cyBottom);
}

std::vector<int> CToolBar::GetRows() const
{
    std::vector<int> rows;
    int n = 0;
    for (const Button& b : m_buttons) {
        ++n;
        if (b.nStyle & TBBS_WRAPPED) {
            rows.push_back(n);
            n = 0;
        }
    }
    // A last row that no wrapped button closes still counts.
    if (n > 0) rows.push_back(n);
    return rows;
}

// With borders of 2 and three buttons, the second wrapped, they land at (2,2), (30,2) and (2,30),
// and the bar becomes 60 by 60.
void CToolBar::RecalcLayout()
{
    if (!m_hWnd) return;
    int x = m_rcBorders.left, y = m_rcBorders.top, nMaxX = x;
    for (const Button& b : m_buttons) {
        b.pWidget->setGeometry(x, y, kButtonSize, kButtonSize);
        x += kButtonSize;
        nMaxX = std::max(nMaxX, x);
        if (b.nStyle & TBBS_WRAPPED) {
            x = m_rcBorders.left;
            y += kButtonSize;
        }
    }
    // Adds the height of an unfinished last row; after a wrapped last button x is back at the
    // border and y has already moved on.
    if (x > m_rcBorders.left) y += kButtonSize;
    m_hWnd->resize(nMaxX + m_rcBorders.right, y + m_rcBorders.bottom);
}

void CToolBar::FloatAt(int x, int y)
{
    if (m_hWnd) m_hWnd->move(x, y);
}
