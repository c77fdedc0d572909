// Menus: the item lists behind their handles, menu resources, popups shown as
// QMenus with owner drawing through a proxy style, and menu bars.
#include "platform/Menu.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/Dc.h"
#include "platform/Gbk.h"
#include "platform/GdiObjects.h"
#include "platform/LazyIcon.h"
#include "platform/Wnd.h"

namespace platform_detail {

struct MenuItem
{
    UINT nFlags = 0;
    UINT nID = 0;
    CString strText;
    HMENU hSub = nullptr;  // owned
    DWORD_PTR dwData = 0;
};

struct MenuData
{
    explicit MenuData(bool bar) : bBar(bar) {}
    bool bBar;
    std::vector<MenuItem> items;
    CMenu* pObject = nullptr;             // the attached object
    std::unique_ptr<CMenu> pTemp;         // GetSubMenu's object when none is attached
};

}  // namespace platform_detail

using platform_detail::MenuData;
using platform_detail::MenuItem;

namespace {

std::set<MenuData*>& Live()
{
    static std::set<MenuData*> s;
    return s;
}

std::map<UINT, MenuBuilder>& Resources()
{
    static std::map<UINT, MenuBuilder> m;
    return m;
}

platform_testing::MenuTrackHook g_trackHook;

bool IsLive(HMENU h)
{
    return h && Live().count(h) != 0;
}

HMENU NewMenu(bool bBar)
{
    auto* p = new MenuData(bBar);
    Live().insert(p);
    return p;
}

// The item at a position, or of a command id searched through the popups
// (with the menu that holds it).
MenuItem* FindItem(HMENU h, UINT nPosition, UINT nFlags, HMENU* pHolder = nullptr)
{
    if (!IsLive(h)) return nullptr;
    if (nFlags & MF_BYPOSITION) {
        if (nPosition >= h->items.size()) return nullptr;
        if (pHolder) *pHolder = h;
        return &h->items[nPosition];
    }
    for (MenuItem& item : h->items) {
        if (item.hSub) {
            if (MenuItem* p = FindItem(item.hSub, nPosition, nFlags, pHolder)) return p;
        } else if (!(item.nFlags & MF_SEPARATOR) && item.nID == nPosition) {
            if (pHolder) *pHolder = h;
            return &item;
        }
    }
    return nullptr;
}

MenuItem MakeItem(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuItem item;
    item.nFlags = nFlags & ~MF_BYPOSITION;
    if (nFlags & MF_POPUP) {
        item.hSub = reinterpret_cast<HMENU>(nIDNewItem);
        item.nID = static_cast<UINT>(-1);
    } else if (!(nFlags & MF_SEPARATOR)) {
        item.nID = static_cast<UINT>(nIDNewItem);
    }
    if (lpszNewItem && !(nFlags & (MF_SEPARATOR | MF_OWNERDRAW))) item.strText = lpszNewItem;
    if (nFlags & MF_OWNERDRAW) {
        item.dwData = reinterpret_cast<DWORD_PTR>(lpszNewItem);
        if (lpszNewItem && (nFlags & MF_SEPARATOR) == 0) item.strText.Empty();
    }
    return item;
}

// -- showing: QMenus built from the lists, owner drawing through the style

// The marker text of an owner-drawn item: its menu and position.
QString Marker(HMENU h, int nPos)
{
    return QStringLiteral("\x01%1:%2").arg(reinterpret_cast<quintptr>(h), 0, 16).arg(nPos);
}

bool DecodeMarker(const QString& text, HMENU& h, int& nPos)
{
    if (!text.startsWith(QChar(1))) return false;
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return false;
    bool ok1 = false, ok2 = false;
    h = reinterpret_cast<HMENU>(text.mid(1, colon - 1).toULongLong(&ok1, 16));
    nPos = text.mid(colon + 1).toInt(&ok2);
    return ok1 && ok2 && IsLive(h) && nPos >= 0 && nPos < static_cast<int>(h->items.size());
}

CWnd* OwnerOf(const QWidget* menu)
{
    return menu ? static_cast<CWnd*>(menu->property("tvorkOwner").value<void*>()) : nullptr;
}

// An owner-drawn item: its owner draws it (WM_DRAWITEM) into an image of the
// item's size; a popup item then gets the arrow that says a submenu opens
// there, as the system adds it to every popup item however it is drawn.
void DrawOwnerItem(QPainter* painter, const QRect& rect, HMENU h, int nPos, CWnd* pOwner, bool bSelected)
{
    const MenuItem& item = h->items[static_cast<size_t>(nPos)];
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    CBitmap bitmap;
    bitmap.CreateFromImage(image);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = item.nID;
    dis.itemAction = ODA_DRAWENTIRE;
    if (bSelected) dis.itemState |= ODS_SELECTED;
    if (item.nFlags & MF_GRAYED) dis.itemState |= ODS_GRAYED;
    if (item.nFlags & MF_DISABLED) dis.itemState |= ODS_DISABLED;
    if (item.nFlags & MF_CHECKED) dis.itemState |= ODS_CHECKED;
    dis.hwndItem = h;
    dis.pDC = &dc;
    dis.rcItem = {0, 0, rect.width(), rect.height()};
    dis.itemData = item.dwData;
    pOwner->SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    dc.SelectObject(pOld);
    dc.DeleteDC();
    if (const QImage* pDrawn = bitmap.GetImage()) painter->drawImage(rect.topLeft(), *pDrawn);
    if (!item.hSub) return;
    const COLORREF cr = GetSysColor((item.nFlags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT : COLOR_MENUTEXT);
    const int x = rect.right() - 10, y = rect.top() + rect.height() / 2;
    const QPointF arrow[3] = {QPointF(x, y - 4), QPointF(x + 4, y), QPointF(x, y + 4)};
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)));
    painter->drawPolygon(arrow, 3);
    painter->restore();
}

// What the system adds to the width an owner measures for its item: the
// width of a check mark.
constexpr int kOwnerDrawExtraWidth = 12;

class OwnerDrawStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* opt, const QSize& size,
                           const QWidget* widget) const override
    {
        HMENU h;
        int nPos;
        CWnd* pOwner = OwnerOf(widget);
        if (type == CT_MenuItem && pOwner && DecodeMarker(MenuText(opt), h, nPos)) {
            const MenuItem& item = h->items[static_cast<size_t>(nPos)];
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.nID, 0, 0, item.dwData};
            pOwner->SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            // The system widens every owner-drawn item by the room of a check
            // mark, so that what an owner measures to its last pixel (a key
            // name after a tab) keeps a margin to the menu's edge; an item
            // measured 0 wide (a separator) still gets its row.
            return QSize(static_cast<int>(mis.itemWidth) + kOwnerDrawExtraWidth,
                         static_cast<int>(mis.itemHeight));
        }
        return QProxyStyle::sizeFromContents(type, opt, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* painter,
                     const QWidget* widget) const override
    {
        HMENU h;
        int nPos;
        CWnd* pOwner = OwnerOf(widget);
        if (element == CE_MenuItem && pOwner && DecodeMarker(MenuText(opt), h, nPos) && opt->rect.isValid()) {
            DrawOwnerItem(painter, opt->rect, h, nPos, pOwner, (opt->state & State_Selected) != 0);
            return;
        }
        QProxyStyle::drawControl(element, opt, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* opt, const QWidget* widget) const override
    {
        if (metric == PM_MenuHMargin || metric == PM_MenuVMargin) return 0;
        if (metric == PM_MenuPanelWidth) return 1;
        return QProxyStyle::pixelMetric(metric, opt, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* opt, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        // A popup opens at once on hover, as the system's do.
        if (hint == SH_Menu_SubMenuPopupDelay) return 0;
        return QProxyStyle::styleHint(hint, opt, widget, ret);
    }

private:
    static QString MenuText(const QStyleOption* opt)
    {
        const auto* p = qstyleoption_cast<const QStyleOptionMenuItem*>(opt);
        return p ? p->text : QString();
    }
};

OwnerDrawStyle* MenuStyle()
{
    static OwnerDrawStyle* s = new OwnerDrawStyle;
    return s;
}

// The style of the whole program: the desktop's own. The menu bar's overflow
// button takes its arrow from the style, which reads it from an image file
// without naming the format; the image library then loads every image
// format plug-in to ask whether it reads the file (milliseconds while the
// program starts, for an arrow seen only on a narrow window). Here the same
// arrows are read as the PNG files they are.
class ApplicationStyle : public QProxyStyle
{
public:
    // The desktop style marks a bar title only while its menu is open; the
    // title that holds the keyboard (after Alt alone, or back from its menu
    // with Escape) is marked too, so that the arrows and Escape act on a
    // title the user sees.
    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = element == CE_MenuBarItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(opt) : nullptr;
        if (item && (item->state & State_Selected) && (item->state & State_Enabled) && !(item->state & State_Sunken)) {
            QStyleOptionMenuItem marked(*item);
            marked.state |= State_Sunken;
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, opt, painter, widget);
    }

    QIcon standardIcon(StandardPixmap sp, const QStyleOption* opt, const QWidget* widget) const override
    {
        const bool bRightToLeft = (opt ? opt->direction : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        QString strStem;
        std::vector<int> sizes;
        if (sp == SP_ToolBarHorizontalExtensionButton) {
            strStem = bRightToLeft ? QStringLiteral("toolbar-ext-h-rtl-") : QStringLiteral("toolbar-ext-h-");
            sizes = {8, 16, 32};
        } else if (sp == SP_ToolBarVerticalExtensionButton) {
            strStem = QStringLiteral("toolbar-ext-v-");
            sizes = {5, 10, 20};
        } else {
            return QProxyStyle::standardIcon(sp, opt, widget);
        }
        // Read when the arrow is first drawn: the menu bar asks for it as it
        // is made, and most windows are wide enough never to show it.
        // The desktop style's own arrows only should the files be missing;
        // asking it at once would load the plug-ins.
        QPointer<const ApplicationStyle> self(this);
        return MakeLazyIcon([self, sp, strStem, sizes] {
            QIcon icon;
            for (int n : sizes) {
                QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + strStem +
                                        QString::number(n) + QStringLiteral(".png"),
                                    "png");
                reader.setAutoDetectImageFormat(false);
                const QImage image = reader.read();
                if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
            }
            if (icon.isNull() && self) return self->QProxyStyle::standardIcon(sp, nullptr, nullptr);
            return icon;
        });
    }
};

void FillQMenu(QMenu* pMenu, HMENU h, CWnd* pOwner);

// The popup of h: before it opens the owner brings it up to date, then it
// is filled afresh.
QMenu* MakePopup(QWidget* parent, HMENU h, int nIndex, CWnd* pOwner, const QString& title)
{
    auto* pMenu = new QMenu(title, parent);
    pMenu->setStyle(MenuStyle());
    pMenu->setProperty("tvorkOwner", QVariant::fromValue<void*>(pOwner));
    QObject::connect(pMenu, &QMenu::aboutToShow, pMenu, [pMenu, h, nIndex, pOwner] {
        if (!IsLive(h)) return;
        if (pOwner && pOwner->IsWindow())
            pOwner->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), MAKELPARAM(nIndex, 0));
        FillQMenu(pMenu, h, pOwner);
    });
    return pMenu;
}

void FillQMenu(QMenu* pMenu, HMENU h, CWnd* pOwner)
{
    pMenu->clear();
    if (!IsLive(h)) return;
    for (int i = 0; i < static_cast<int>(h->items.size()); ++i) {
        const MenuItem& item = h->items[static_cast<size_t>(i)];
        const bool bOwnerDraw = (item.nFlags & MF_OWNERDRAW) != 0;
        const QString text = bOwnerDraw ? Marker(h, i) : GbkToQString(item.strText);
        if (item.hSub) {
            QMenu* pSub = MakePopup(pMenu, item.hSub, i, pOwner, text);
            QAction* pAction = pMenu->addMenu(pSub);
            pAction->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
            continue;
        }
        if (item.nFlags & MF_SEPARATOR) {
            if (!bOwnerDraw) {
                pMenu->addSeparator();
                continue;
            }
            pMenu->addAction(text)->setEnabled(false);
            continue;
        }
        QAction* pAction = pMenu->addAction(text);
        pAction->setData(item.nID);
        pAction->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
        if (item.nFlags & MF_CHECKED) {
            pAction->setCheckable(true);
            pAction->setChecked(true);
        }
    }
}

// -- menu bars

struct BarInfo
{
    HMENU hMenu = nullptr;
    QPointer<QMenuBar> pBar;
};

std::map<CWnd*, BarInfo>& Bars()
{
    static std::map<CWnd*, BarInfo> m;
    return m;
}

class BarResizer : public QObject
{
public:
    // Owned by the bar, so it goes with the bar (and with the window).
    explicit BarResizer(QMenuBar* bar) : QObject(bar), m_bar(bar) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && m_bar) {
            auto* w = static_cast<QWidget*>(o);
            m_bar->setGeometry(0, 0, w->width(), m_bar->sizeHint().height());
        }
        return false;
    }

private:
    QPointer<QMenuBar> m_bar;
};

// The bar's title is marked while the bar holds the keyboard. A title
// opened by its Alt key from a floating window of the program (a radar bar:
// the toolkit lets the main window's shortcuts work there) comes back from
// its menu with Escape into a window that is not active: the keys go on to
// the floating window, so the bar leaves its keyboard mode and gives its
// window's focus back, instead of keeping a mark the arrows cannot move.
class BarKeyboardKeeper : public QObject
{
public:
    explicit BarKeyboardKeeper(QMenuBar* pBar) : QObject(pBar), m_pBar(pBar) { pBar->installEventFilter(this); }

    void PopupHidden()
    {
        QPointer<BarKeyboardKeeper> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->DropKeyboardIfInactive();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Before the bar takes the focus for its keyboard mode.
        if (e->type() == QEvent::Shortcut && m_pBar) {
            QWidget* pFocus = m_pBar->window()->focusWidget();
            if (pFocus != m_pBar) m_pFocusBefore = pFocus;
        }
        return false;
    }

private:
    void DropKeyboardIfInactive()
    {
        if (!m_pBar || !m_pBar->activeAction() || QApplication::activePopupWidget()) return;
        QWidget* pWindow = m_pBar->window();
        if (QApplication::activeWindow() == pWindow) return;
        // Escape is how the bar itself leaves its keyboard mode.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pBar, &esc);
        if (m_pBar && m_pBar->activeAction()) m_pBar->setActiveAction(nullptr);
        if (m_pBar && pWindow->focusWidget() == m_pBar && m_pFocusBefore && m_pFocusBefore->window() == pWindow)
            m_pFocusBefore->setFocus(Qt::OtherFocusReason);
    }

    QPointer<QMenuBar> m_pBar;
    QPointer<QWidget> m_pFocusBefore;
};

void FillBar(QMenuBar* pBar, HMENU h, CWnd* pOwner)
{
    pBar->clear();
    if (!IsLive(h)) return;
    for (int i = 0; i < static_cast<int>(h->items.size()); ++i) {
        const MenuItem& item = h->items[static_cast<size_t>(i)];
        if (item.hSub) {
            QMenu* pSub = MakePopup(pBar, item.hSub, i, pOwner, GbkToQString(item.strText));
            for (QObject* o : pBar->children())
                if (auto* pKeeper = dynamic_cast<BarKeyboardKeeper*>(o))
                    QObject::connect(pSub, &QMenu::aboutToHide, pKeeper, [pKeeper] { pKeeper->PopupHidden(); });
            pBar->addMenu(pSub)->setEnabled(!(item.nFlags & (MF_GRAYED | MF_DISABLED)));
        } else if (!(item.nFlags & MF_SEPARATOR)) {
            QAction* pAction = pBar->addAction(GbkToQString(item.strText));
            pAction->setData(item.nID);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------

CMenu::~CMenu()
{
    DestroyMenu();
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu) return FALSE;
    return Attach(NewMenu(true));
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu) return FALSE;
    return Attach(NewMenu(false));
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    if (m_hMenu) return FALSE;
    auto it = Resources().find(nIDResource);
    if (it == Resources().end() || !it->second) return FALSE;
    HMENU h = it->second();
    return h ? Attach(h) : FALSE;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (m_hMenu || !IsLive(hMenu)) return FALSE;
    m_hMenu = hMenu;
    if (!hMenu->pObject) hMenu->pObject = this;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (IsLive(h) && h->pObject == this) h->pObject = nullptr;
    m_hMenu = nullptr;
    return h;
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    return IsLive(hMenu) ? hMenu->pObject : nullptr;
}

BOOL CMenu::DestroyMenu()
{
    HMENU h = Detach();
    if (!IsLive(h)) return FALSE;
    DestroyMenuHandle(h);
    return TRUE;
}

void DestroyMenuHandle(HMENU hMenu)
{
    if (!IsLive(hMenu)) return;
    Live().erase(hMenu);
    for (MenuItem& item : hMenu->items) DestroyMenuHandle(item.hSub);
    if (hMenu->pObject) hMenu->pObject->Detach();
    // An object of GetSubMenu goes with its handle; an attached one stays.
    hMenu->pTemp.reset();
    delete hMenu;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return InsertMenu(static_cast<UINT>(GetMenuItemCount()), nFlags | MF_BYPOSITION, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    if (!IsLive(m_hMenu)) return FALSE;
    if ((nFlags & MF_POPUP) && (!IsLive(reinterpret_cast<HMENU>(nIDNewItem)) ||
                                reinterpret_cast<HMENU>(nIDNewItem) == m_hMenu))
        return FALSE;
    HMENU hHolder = m_hMenu;
    size_t at = m_hMenu->items.size();
    if (nFlags & MF_BYPOSITION) {
        at = std::min<size_t>(nPosition, m_hMenu->items.size());
    } else if (FindItem(m_hMenu, nPosition, 0, &hHolder)) {
        for (size_t i = 0; i < hHolder->items.size(); ++i)
            if (!hHolder->items[i].hSub && hHolder->items[i].nID == nPosition) at = i;
    }
    hHolder->items.insert(hHolder->items.begin() + static_cast<std::ptrdiff_t>(at),
                          MakeItem(nFlags, nIDNewItem, lpszNewItem));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuItem* p = FindItem(m_hMenu, nPosition, nFlags);
    if (!p) return FALSE;
    HMENU hOldSub = p->hSub;
    MenuItem item = MakeItem(nFlags, nIDNewItem, lpszNewItem);
    // A popup keeps its menu when it becomes an owner-drawn popup of the same menu.
    if (hOldSub && hOldSub != item.hSub) DestroyMenuHandle(hOldSub);
    *p = item;
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    HMENU hHolder = nullptr;
    MenuItem* p = FindItem(m_hMenu, nPosition, nFlags, &hHolder);
    if (!p) return FALSE;
    hHolder->items.erase(hHolder->items.begin() + (p - hHolder->items.data()));
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    HMENU hHolder = nullptr;
    MenuItem* p = FindItem(m_hMenu, nPosition, nFlags, &hHolder);
    if (!p) return FALSE;
    HMENU hSub = p->hSub;
    hHolder->items.erase(hHolder->items.begin() + (p - hHolder->items.data()));
    DestroyMenuHandle(hSub);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    MenuItem* p = FindItem(m_hMenu, nIDEnableItem, nEnable);
    if (!p) return static_cast<UINT>(-1);
    const UINT nOld = p->nFlags & (MF_GRAYED | MF_DISABLED);
    p->nFlags = (p->nFlags & ~(MF_GRAYED | MF_DISABLED)) | (nEnable & (MF_GRAYED | MF_DISABLED));
    return nOld;
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    MenuItem* p = FindItem(m_hMenu, nIDCheckItem, nCheck);
    if (!p) return static_cast<UINT>(-1);
    const UINT nOld = p->nFlags & MF_CHECKED;
    p->nFlags = (p->nFlags & ~MF_CHECKED) | (nCheck & MF_CHECKED);
    return nOld;
}

BOOL CMenu::SetItemData(UINT nPosition, DWORD_PTR dwData)
{
    MenuItem* p = FindItem(m_hMenu, nPosition, MF_BYPOSITION);
    if (!p) return FALSE;
    p->dwData = dwData;
    p->nFlags |= MF_OWNERDRAW;
    return TRUE;
}

int CMenu::GetMenuItemCount() const
{
    return IsLive(m_hMenu) ? static_cast<int>(m_hMenu->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (!IsLive(m_hMenu) || nPos < 0 || nPos >= static_cast<int>(m_hMenu->items.size())) return static_cast<UINT>(-1);
    const MenuItem& item = m_hMenu->items[static_cast<size_t>(nPos)];
    if (item.hSub) return static_cast<UINT>(-1);
    return (item.nFlags & MF_SEPARATOR) ? 0 : item.nID;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    const MenuItem* p = FindItem(m_hMenu, nID, nFlags);
    if (!p) return static_cast<UINT>(-1);
    UINT n = p->nFlags & ~MF_BYPOSITION;
    if (p->hSub) n |= MF_POPUP;
    return n;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    const MenuItem* p = FindItem(m_hMenu, nIDItem, nFlags);
    rString = p ? p->strText : CString();
    return rString.GetLength();
}

DWORD_PTR CMenu::GetItemData(UINT nPosition) const
{
    const MenuItem* p = FindItem(m_hMenu, nPosition, MF_BYPOSITION);
    return p ? p->dwData : 0;
}

HMENU CMenu::GetSubMenuHandle(int nPos) const
{
    if (!IsLive(m_hMenu) || nPos < 0 || nPos >= static_cast<int>(m_hMenu->items.size())) return nullptr;
    return m_hMenu->items[static_cast<size_t>(nPos)].hSub;
}

HMENU CMenu::DetachSubMenu(int nPos)
{
    if (!IsLive(m_hMenu) || nPos < 0 || nPos >= static_cast<int>(m_hMenu->items.size())) return nullptr;
    MenuItem& item = m_hMenu->items[static_cast<size_t>(nPos)];
    HMENU h = item.hSub;
    if (!h) return nullptr;
    item.hSub = nullptr;
    item.nID = 0;
    item.nFlags &= ~(MF_POPUP | MF_OWNERDRAW);
    return h;
}

BOOL CMenu::IsMenuBar() const
{
    return IsLive(m_hMenu) && m_hMenu->bBar;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    HMENU h = GetSubMenuHandle(nPos);
    if (!h) return nullptr;
    if (h->pObject) return h->pObject;
    if (!h->pTemp) {
        h->pTemp = std::make_unique<CMenu>();
        h->pTemp->m_hMenu = h;
    }
    return h->pTemp.get();
}

UINT CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    if (!IsLive(m_hMenu)) return 0;
    HMENU h = m_hMenu;
    UINT nChosen = 0;
    if (g_trackHook) {
        if (pWnd && pWnd->IsWindow())
            pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), MAKELPARAM(0, 0));
        nChosen = g_trackHook(h, CPoint(x, y));
    } else {
        QMenu* pMenu = MakePopup(nullptr, h, 0, pWnd, QString());
        QAction* pAction = pMenu->exec(QPoint(x, y));
        if (pAction) nChosen = pAction->data().toUInt();
        delete pMenu;
    }
    if (nChosen && !(nFlags & TPM_RETURNCMD) && pWnd && pWnd->IsWindow()) {
        pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(nChosen), 0), 0);
        return TRUE;
    }
    return nChosen;
}

void RegisterMenuResource(UINT nIDResource, MenuBuilder builder)
{
    Resources()[nIDResource] = std::move(builder);
}

int SetMenuBar(CWnd* pWnd, HMENU hMenu)
{
    if (!pWnd || !pWnd->IsWindow()) return 0;
    BarInfo& info = Bars()[pWnd];
    info.hMenu = hMenu;
    if (!hMenu) {
        delete info.pBar.data();
        Bars().erase(pWnd);
        return 0;
    }
    QWidget* w = pWnd->GetSafeHwnd();
    if (!info.pBar) {
        info.pBar = new QMenuBar(w);
        info.pBar->setNativeMenuBar(false);
        new BarKeyboardKeeper(info.pBar);
        w->installEventFilter(new BarResizer(info.pBar));
        QObject::connect(info.pBar.data(), &QMenuBar::triggered, info.pBar.data(), [pWnd](QAction* pAction) {
            // Commands of the popups come through the popups' own menus.
            if (pAction->menu()) return;
            const UINT nID = pAction->data().toUInt();
            if (nID && pWnd->IsWindow()) pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(nID), 0), 0);
        });
        QObject::connect(info.pBar.data(), &QObject::destroyed, [pWnd] { Bars().erase(pWnd); });
    }
    FillBar(info.pBar, hMenu, pWnd);
    const int nHeight = info.pBar->sizeHint().height();
    info.pBar->setGeometry(0, 0, w->width(), nHeight);
    info.pBar->show();
    return nHeight;
}

void DrawMenuBar(CWnd* pWnd)
{
    auto it = Bars().find(pWnd);
    if (it != Bars().end() && it->second.pBar) FillBar(it->second.pBar, it->second.hMenu, pWnd);
}

int GetMenuBarHeight(CWnd* pWnd)
{
    auto it = Bars().find(pWnd);
    return it != Bars().end() && it->second.pBar ? it->second.pBar->height() : 0;
}

QWidget* GetMenuBarWidget(CWnd* pWnd)
{
    auto it = Bars().find(pWnd);
    return it != Bars().end() ? it->second.pBar.data() : nullptr;
}

namespace platform_testing {

void SetMenuTrackHook(MenuTrackHook hook)
{
    g_trackHook = std::move(hook);
}

QImage PaintMenuItem(HMENU hMenu, int nPos, CWnd* pOwner, int cx, int cy, bool bSelected)
{
    QImage image(cx, cy, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!IsLive(hMenu) || nPos < 0 || nPos >= static_cast<int>(hMenu->items.size()) || !pOwner) return image;
    QPainter painter(&image);
    DrawOwnerItem(&painter, QRect(0, 0, cx, cy), hMenu, nPos, pOwner, bSelected);
    return image;
}

HMENU OpenMenuBarPopup(CWnd* pWnd, int nIndex)
{
    auto it = Bars().find(pWnd);
    if (it == Bars().end() || !IsLive(it->second.hMenu)) return nullptr;
    HMENU h = it->second.hMenu;
    if (nIndex < 0 || nIndex >= static_cast<int>(h->items.size())) return nullptr;
    HMENU hSub = h->items[static_cast<size_t>(nIndex)].hSub;
    if (hSub) pWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hSub), MAKELPARAM(nIndex, 0));
    return hSub;
}

}  // namespace platform_testing

void InstallApplicationStyle()
{
    QApplication::setStyle(new ApplicationStyle);
}
