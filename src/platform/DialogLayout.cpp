// Controls placed in a dialog at dialog-unit positions.
#include <QWidget>
#include <algorithm>

#include "platform/Controls.h"
#include "platform/Dialog.h"

// Returns a control passed in as it is, still owned by its caller. Otherwise a new T goes into
// m_ownedControls before its window is created, so the Add methods must hand the pointer to
// Discard when Create fails. The pointer outlives growth of the vector, since only the unique_ptr
// moves and not the control.
template <class T>
T* CDialog::Place(T* pCtrl)
{
    if (pCtrl) return pCtrl;
    auto made = std::make_unique<T>();
    T* p = made.get();
    m_ownedControls.push_back(std::move(made));
    return p;
}

// Finds the control by address among the owned ones and deletes it; a caller's own control is not
// in that list and is left alone. After this the pointer may dangle, so the Add methods return
// nullptr rather than p.
void CDialog::Discard(CWnd* pCtrl)
{
    auto it = std::find_if(m_ownedControls.begin(), m_ownedControls.end(),
                           [pCtrl](const std::unique_ptr<CWnd>& p) { return p.get() == pCtrl; });
    if (it != m_ownedControls.end()) m_ownedControls.erase(it);
}

// Builds left, top, right and bottom from position and size before converting to pixels: x 4 and
// cx 40 give edges 4 and 44, which become 6 and 66.
CRect CDialog::DlgRect(int x, int y, int cx, int cy) const
{
    CRect rc(x, y, x + cx, y + cy);
    MapDialogRect(&rc);
    return rc;
}

namespace {
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

CStatic* CDialog::AddStatic(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle, CStatic* pCtrl)
{
    CStatic* p = Place(pCtrl);
    if (p->Create(lpszText, kChild | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CButton* CDialog::AddButton(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle, CButton* pCtrl)
{
    CButton* p = Place(pCtrl);
    // The button type is a number in the masked bits, not a set of flags, so it is compared whole.
    const DWORD type = dwStyle & BS_TYPEMASK;
    // A group box takes no focus, so it gets no tab stop unless dwStyle brings one.
    const DWORD tab = type == BS_GROUPBOX ? 0 : WS_TABSTOP;
    if (p->Create(lpszText, kChild | tab | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CButton* CDialog::AddCheckBox(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle,
                              CButton* pCtrl)
{
    // The default is added only when no type is given, because OR would blend two types: with the
    // Win32 values, BS_AUTO3STATE (6) with BS_AUTOCHECKBOX (3) makes 7, a group box.
    if (!(dwStyle & BS_TYPEMASK)) dwStyle |= BS_AUTOCHECKBOX;
    return AddButton(nID, lpszText, x, y, cx, cy, dwStyle, pCtrl);
}

CButton* CDialog::AddRadio(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, DWORD dwStyle, CButton* pCtrl)
{
    if (!(dwStyle & BS_TYPEMASK)) dwStyle |= BS_AUTORADIOBUTTON;
    return AddButton(nID, lpszText, x, y, cx, cy, dwStyle, pCtrl);
}

CButton* CDialog::AddGroupBox(UINT nID, LPCTSTR lpszText, int x, int y, int cx, int cy, CButton* pCtrl)
{
    return AddButton(nID, lpszText, x, y, cx, cy, BS_GROUPBOX, pCtrl);
}

CEdit* CDialog::AddEdit(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CEdit* pCtrl)
{
    CEdit* p = Place(pCtrl);
    if (p->Create(kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | dwStyle, DlgRect(x, y, cx, cy), this, nID))
        return p;
    Discard(p);
    return nullptr;
}

CComboBox* CDialog::AddComboBox(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CComboBox* pCtrl)
{
    CComboBox* p = Place(pCtrl);
    // The low two bits hold the combo box kind. CBS_DROPDOWN (2) is kept, while 0 becomes a list
    // without free typing.
    if (!(dwStyle & 0x3)) dwStyle |= CBS_DROPDOWNLIST;
    if (p->Create(kChild | WS_TABSTOP | WS_VSCROLL | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CListBox* CDialog::AddListBox(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CListBox* pCtrl)
{
    CListBox* p = Place(pCtrl);
    if (p->Create(kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | dwStyle, DlgRect(x, y, cx, cy), this,
                  nID))
        return p;
    Discard(p);
    return nullptr;
}

CListCtrl* CDialog::AddListCtrl(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CListCtrl* pCtrl)
{
    CListCtrl* p = Place(pCtrl);
    if (p->Create(kChild | WS_TABSTOP | WS_BORDER | LVS_REPORT | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CProgressCtrl* CDialog::AddProgress(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CProgressCtrl* pCtrl)
{
    CProgressCtrl* p = Place(pCtrl);
    // No WS_TABSTOP here: a progress bar only displays, so Tab should pass over it.
    if (p->Create(kChild | WS_BORDER | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CDateTimeCtrl* CDialog::AddDateTime(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CDateTimeCtrl* pCtrl)
{
    CDateTimeCtrl* p = Place(pCtrl);
    if (p->Create(kChild | WS_TABSTOP | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CTreeCtrl* CDialog::AddTreeCtrl(UINT nID, int x, int y, int cx, int cy, DWORD dwStyle, CTreeCtrl* pCtrl)
{
    CTreeCtrl* p = Place(pCtrl);
    if (p->Create(kChild | WS_TABSTOP | WS_BORDER | dwStyle, DlgRect(x, y, cx, cy), this, nID)) return p;
    Discard(p);
    return nullptr;
}

CWnd* CDialog::AddWindow(CWnd* pWnd, BOOL bOwn)
{
    if (!pWnd) return nullptr;
    if (pWnd->m_hWnd && m_hWnd && pWnd->m_hWnd->parentWidget() != m_hWnd) {
        // Qt's setParent hides the widget and moves it to the new parent's origin, so the geometry
        // is saved first and then restored before show.
        const QRect g = pWnd->m_hWnd->geometry();
        pWnd->m_hWnd->setParent(m_hWnd);
        pWnd->m_hWnd->setGeometry(g);
        pWnd->m_hWnd->show();
    }
    // From here the dialog deletes pWnd, so with bOwn it must come from new and have no other
    // owner.
    if (bOwn) m_ownedControls.emplace_back(pWnd);
    return pWnd;
}
