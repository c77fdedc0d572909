#include "platform/Dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <algorithm>
#include <memory>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/Controls.h"
#include "platform/Fonts.h"
#include "platform/Gbk.h"
#include "platform/WindowRoles.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

DialogShownHook& ShownHook()
{
    static DialogShownHook hook;
    return hook;
}

// Tells the hook about the dialog once the event loop runs with it shown.
void ScheduleShownHook(CDialog* pDlg)
{
    if (!ShownHook() || !pDlg->m_hWnd) return;
    QPointer<QWidget> widget(pDlg->m_hWnd);
    QTimer::singleShot(0, pDlg->m_hWnd, [pDlg, widget]() {
        if (widget && CWnd::FromHandlePermanent(widget) == pDlg && ShownHook()) {
            DialogShownHook hook = ShownHook();
            hook(pDlg);
        }
    });
}

// While a dialog that takes the typed keys runs: key presses and releases
// addressed to any other window go to the dialog's focus control, in the
// order they come; mouse input to those windows is dropped, as a modal
// dialog would have it.
class TypedKeysRelay : public QObject
{
public:
    explicit TypedKeysRelay(QWidget* dlg) : m_dlg(dlg) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        const bool bKey = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        const bool bMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                            type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove ||
                            type == QEvent::Wheel || type == QEvent::ContextMenu;
        if (!bKey && !bMouse) return false;
        if (!m_dlg || !o->isWidgetType() || static_cast<QWidget*>(o)->window() == m_dlg) return false;
        if (bKey) {
            QWidget* target = m_dlg->focusWidget() ? m_dlg->focusWidget() : m_dlg.data();
            std::unique_ptr<QEvent> copy(e->clone());
            QCoreApplication::sendEvent(target, copy.get());
        }
        return true;
    }

private:
    QPointer<QWidget> m_dlg;
};

// Runs the dialog until it ends without blocking the other windows, so that
// keys already on their way to them are not lost (see TypedKeysRelay).
void RunTakingTypedKeys(QDialog* dlg)
{
    QPointer<QDialog> guard(dlg);
    QEventLoop loop;
    QObject::connect(dlg, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(dlg, &QObject::destroyed, &loop, &QEventLoop::quit);
    TypedKeysRelay relay(dlg);
    qApp->installEventFilter(&relay);
    dlg->show();
    dlg->raise();
    // A helper shown without activation gets its keys through the relay.
    if (!dlg->testAttribute(Qt::WA_ShowWithoutActivating)) dlg->activateWindow();
    if (guard && dlg->isVisible()) loop.exec(QEventLoop::DialogExec);
    qApp->removeEventFilter(&relay);
}

// The controls that take the focus, in the order the Tab key visits them.
std::vector<CWnd*> TabStops(QWidget* dlg)
{
    std::vector<CWnd*> out;
    for (QObject* o : dlg->children()) {
        if (!o->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(o);
        CWnd* p = CWnd::FromHandlePermanent(w);
        if (p && !w->isWindow() && w->isVisibleTo(dlg) && w->isEnabled() && (p->GetStyle() & WS_TABSTOP))
            out.push_back(p);
    }
    return out;
}

}  // namespace

ModalFocusReturn::ModalFocusReturn() : m_before(QApplication::focusWidget()) {}

ModalFocusReturn::~ModalFocusReturn()
{
    if (!m_before || !m_before->isVisible() || !m_before->isEnabled()) return;
    QWidget* window = m_before->window();
    if (IsBlockedByModal(window)) return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != window) return;
    if (!active) window->activateWindow();
    if (QApplication::focusWidget()) return;
    // The window's own focus widget, should the program have moved it while
    // the modal window ran.
    QWidget* target = window->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled()) target = m_before;
    target->setFocus(Qt::ActiveWindowFocusReason);
}

bool platform_detail::IsBlockedByModal(const QWidget* w)
{
    QWidget* pModal = QApplication::activeModalWidget();
    return w && pModal && pModal != w && !pModal->isAncestorOf(w);
}

BOOL IsBlockedByModal(const CWnd* pWnd)
{
    return pWnd && platform_detail::IsBlockedByModal(pWnd->m_hWnd);
}

DialogShownHook SetDialogShownHook(DialogShownHook hook)
{
    DialogShownHook old = std::move(ShownHook());
    ShownHook() = std::move(hook);
    return old;
}

// --- the widget

DialogWidget::DialogWidget(QWidget* parent) : QDialog(parent) {}

DialogWidget::~DialogWidget()
{
    if (CWnd* owner = CWnd::FromHandlePermanent(this)) WndEvents::WidgetGone(owner);
}

void DialogWidget::reject()
{
    // Esc and the close box are the IDCANCEL command.
    if (CWnd* owner = CWnd::FromHandlePermanent(this)) WndEvents::Command(owner, IDCANCEL, BN_CLICKED);
    else QDialog::reject();
}

void DialogWidget::accept()
{
    if (CWnd* owner = CWnd::FromHandlePermanent(this)) WndEvents::Command(owner, IDOK, BN_CLICKED);
    else QDialog::accept();
}

bool DialogWidget::event(QEvent* e)
{
    CWnd* owner = CWnd::FromHandlePermanent(this);
    if (owner && e->type() != QEvent::Close && WndEvents::Route(owner, this, e, false)) return true;
    return QDialog::event(e);
}

void DialogWidget::paintEvent(QPaintEvent* e)
{
    if (CWnd* owner = CWnd::FromHandlePermanent(this)) WndEvents::Paint(owner, this, e);
}

void DialogWidget::keyPressEvent(QKeyEvent* e)
{
    auto* owner = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(this));
    if (owner && !e->modifiers() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Enter that no control took: the default button, or the command of
        // the default id when there is no such button.
        const UINT id = owner->GetDefID();
        auto* button = dynamic_cast<CButton*>(owner->GetDlgItem(static_cast<int>(id)));
        if (button) button->Click();
        else WndEvents::Command(owner, id, BN_CLICKED);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// --- the dialog

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate), m_dwDlgStyle(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
{
}

CDialog::~CDialog()
{
    if (m_hWnd) {
        // Controls the dialog made go before the window they live in.
        QWidget* w = m_hWnd;
        Detach();
        m_ownedControls.clear();
        delete w;
    }
}

namespace {

// The window flags of a top-level dialog of the style. A dialog without a
// caption draws its own; one that opens on typed keys (the keyboard wizard)
// is a helper the window manager leaves alone: it never takes the activation
// from the window the keys are typed in, which hands them on to it
// (TypedKeysRelay).
Qt::WindowFlags DialogWindowFlags(DWORD dwStyle, bool bTypedKeys)
{
    if (!HasCaption(dwStyle)) return (bTypedKeys ? Qt::ToolTip : Qt::Dialog) | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dwStyle & WS_SYSMENU) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (dwStyle & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

}  // namespace

BOOL CDialog::BuildWindow(CWnd* pParentWnd)
{
    if (m_hWnd || !QApplication::instance()) return FALSE;
    // Without a parent the dialog is a window of its own, kept in front of
    // the active window (see KeepInFrontOf).
    // A WS_CHILD dialog (a property page) lies inside its parent window.
    const bool bChild = (m_dwDlgStyle & WS_CHILD) && pParentWnd && pParentWnd->m_hWnd;
    QWidget* parent = pParentWnd && pParentWnd->m_hWnd ? (bChild ? pParentWnd->m_hWnd : pParentWnd->m_hWnd->window())
                                                        : nullptr;
    QPointer<QWidget> active = parent ? nullptr : QApplication::activeWindow();
    auto* w = new DialogWidget(parent);
    const bool bTypedKeys = m_bTakeTypedKeys != FALSE;
    const Qt::WindowFlags flags = bChild ? Qt::WindowFlags(Qt::Widget) : DialogWindowFlags(m_dwDlgStyle, bTypedKeys);
    w->setWindowFlags(flags);
    w->setSizeGripEnabled(false);
    // The system's dialog font, which the dialog units are measured in.
    InstallFontSubstitutions();
    QFont font(GbkToQString(std::string_view("宋体")));
    font.setPixelSize(12);
    w->setFont(font);
    m_ownedControls.clear();
    m_nResult = 0;
    Attach(w, TRUE);
    SetDlgCtrlID(0);
    ModifyStyle(~0u, m_dwDlgStyle & ~WS_VISIBLE);
    const QColor face = w->palette().color(QPalette::Window);
    SetEraseColor(RGB(face.red(), face.green(), face.blue()));
    if (m_bCaptionSet) w->setWindowTitle(GbkToQString(m_strCaption));
    if (!CreateControls() || !m_hWnd) {
        if (m_hWnd) {
            Detach();
            m_ownedControls.clear();
            delete w;
        }
        return FALSE;
    }
    // The dialog's style is known once its controls are made: a dialog that
    // draws its own caption (no WS_CAPTION) gets no frame from the window
    // manager either.
    if (!bChild && DialogWindowFlags(m_dwDlgStyle, bTypedKeys) != flags) {
        w->setWindowFlags(DialogWindowFlags(m_dwDlgStyle, bTypedKeys));
        ModifyStyle(~0u, m_dwDlgStyle & ~WS_VISIBLE);
    }
    // A captionless dialog over a window of the program is a helper of that
    // window: no task-bar button of its own.
    if (!bChild && !HasCaption(m_dwDlgStyle) && (parent || active)) KeepOffTaskbar(w);
    if (!bChild && bTypedKeys && !HasCaption(m_dwDlgStyle)) w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_sizeDlu.cx > 0 && m_sizeDlu.cy > 0) {
        CRect rc(0, 0, m_sizeDlu.cx, m_sizeDlu.cy);
        MapDialogRect(&rc);
        if (m_dwDlgStyle & WS_THICKFRAME) w->resize(rc.Width(), rc.Height());
        else w->setFixedSize(rc.Width(), rc.Height());
    }
    // Shown maximised from the start (the template's style). The window
    // takes the screen's work area itself: without a window manager no one
    // else gives a maximised window its size.
    if (m_dwDlgStyle & WS_MAXIMIZE) {
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) w->setGeometry(screen->availableGeometry());
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    }
    if (m_nDefID) SetDefID(m_nDefID);
    if (OnInitDialog() && m_hWnd) {
        std::vector<CWnd*> stops = TabStops(w);
        if (!stops.empty() && !w->focusWidget()) stops.front()->SetFocus();
    }
    if (m_hWnd && !parent) KeepInFrontOf(m_hWnd, active);
    return m_hWnd != nullptr;
}

int CDialog::DoModal()
{
    if (m_hWnd) return -1;
    m_bModal = TRUE;
    m_nResult = 0;
    m_bEnded = FALSE;
    const ModalFocusReturn focusReturn;
    if (!BuildWindow(m_pParentWnd)) {
        m_bModal = FALSE;
        return -1;
    }
    QPointer<QWidget> widget(m_hWnd);
    auto* dlg = static_cast<QDialog*>(m_hWnd);
    if (!m_bEnded) {
        ScheduleShownHook(this);
        if (m_bTakeTypedKeys) {
            RunTakingTypedKeys(dlg);
        } else {
            dlg->setModal(true);
            dlg->exec();
        }
    }
    // The window goes, the members keep what the dialog left in them.
    if (widget && CWnd::FromHandlePermanent(widget) == this) {
        OnDestroy();
        Detach();
        m_ownedControls.clear();
        delete widget.data();
        PostNcDestroy();
    }
    m_bModal = FALSE;
    return m_nResult;
}

void CDialog::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = TRUE;
    if (!m_hWnd) return;
    auto* dlg = static_cast<QDialog*>(m_hWnd);
    if (m_bModal) dlg->done(nResult);
    else dlg->hide();
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    if (m_hWnd) return FALSE;
    if (nIDTemplate) m_nIDTemplate = nIDTemplate;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_bModal = FALSE;
    m_bEnded = FALSE;
    if (!BuildWindow(m_pParentWnd)) return FALSE;
    if (m_dwDlgStyle & WS_VISIBLE) m_hWnd->show();
    ScheduleShownHook(this);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (!lpRect) return;
    lpRect->left = DluToPixelX(lpRect->left);
    lpRect->right = DluToPixelX(lpRect->right);
    lpRect->top = DluToPixelY(lpRect->top);
    lpRect->bottom = DluToPixelY(lpRect->bottom);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl || !pWndCtrl->m_hWnd) return;
    pWndCtrl->SetFocus();
    if (auto* edit = dynamic_cast<CEdit*>(pWndCtrl)) edit->SetSel(0, -1);
}

namespace {
// The tab stop after (step 1) or before (step -1) the one with the focus.
CWnd* NextTabStop(QWidget* dlg, int step)
{
    std::vector<CWnd*> stops = TabStops(dlg);
    if (stops.empty()) return nullptr;
    const int n = static_cast<int>(stops.size());
    const auto it = std::find(stops.begin(), stops.end(), CWnd::GetFocus());
    if (it == stops.end()) return step > 0 ? stops.front() : stops.back();
    return stops[(static_cast<int>(it - stops.begin()) + step + n) % n];
}
}  // namespace

void CDialog::NextDlgCtrl()
{
    if (m_hWnd) GotoDlgCtrl(NextTabStop(m_hWnd, 1));
}

void CDialog::PrevDlgCtrl()
{
    if (m_hWnd) GotoDlgCtrl(NextTabStop(m_hWnd, -1));
}

void CDialog::SetDefID(UINT nID)
{
    m_nDefID = nID;
    if (!m_hWnd) return;
    // The default style moves to the named button, as the dialog manager
    // moves it; GetDefID reads it back from there.
    for (QPushButton* b : m_hWnd->findChildren<QPushButton*>()) {
        auto* p = dynamic_cast<CButton*>(CWnd::FromHandlePermanent(b));
        if (p && b->window() == m_hWnd)
            p->SetButtonStyle(static_cast<UINT>(p->GetDlgCtrlID()) == nID ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    }
}

UINT CDialog::GetDefID() const
{
    if (m_nDefID || !m_hWnd) return m_nDefID ? m_nDefID : IDOK;
    // Qt moves its own default mark to a button as it takes the focus, so the
    // declared style is what counts.
    for (QPushButton* b : m_hWnd->findChildren<QPushButton*>()) {
        CWnd* p = CWnd::FromHandlePermanent(b);
        if (p && b->window() == m_hWnd && (p->GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return static_cast<UINT>(p->GetDlgCtrlID());
    }
    return IDOK;
}

void CDialog::SetDialogSize(int cxDlu, int cyDlu)
{
    m_sizeDlu = {cxDlu, cyDlu};
    if (m_hWnd && cxDlu > 0 && cyDlu > 0) {
        CRect rc(0, 0, cxDlu, cyDlu);
        MapDialogRect(&rc);
        if (m_dwDlgStyle & WS_THICKFRAME) m_hWnd->resize(rc.Width(), rc.Height());
        else m_hWnd->setFixedSize(rc.Width(), rc.Height());
    }
}

void CDialog::SetCaption(LPCTSTR lpszCaption)
{
    m_strCaption = lpszCaption ? lpszCaption : "";
    m_bCaptionSet = TRUE;
    if (m_hWnd) SetWindowText(m_strCaption);
}

BOOL CDialog::CreateControls()
{
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnCommand(UINT nID, UINT nCode)
{
    if (nCode != BN_CLICKED) return FALSE;
    if (nID == IDOK) {
        OnOK();
        return TRUE;
    }
    if (nID == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

void CDialog::OnClose()
{
    OnCommand(IDCANCEL, BN_CLICKED);
}
