/*
 * Builds static, button and progress controls from Qt widgets with Windows behaviour. Each Create
 * picks a widget by its style bits, configures it and hands it to AttachControl; the other methods
 * work on m_hWnd and change nothing when it is missing or of another kind. Clicks go from the Qt
 * widget through its CWnd to NotifyParent. Radio groups are not stored: GroupStartOf and GroupFrom
 * derive them at each click from the parent's child order and the WS_GROUP bits.
 */
#include "platform/ControlsBasic.h"

#include <cstdlib>

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Gbk.h"
#include "platform/Picture.h"
#include "platform/WndPrivate.h"

using namespace platform_detail;

namespace {

// The step lives on the bar widget as a dynamic property, as QProgressBar has no step of its own.
const char kStepProperty[] = "tvork_step";

// --- statics

class StaticLabel : public QLabel
{
public:
    explicit StaticLabel(bool notify) : m_notify(notify) {}

protected:
    // Reports the click on the press, not the release; accepting the event keeps Qt from passing
    // it to the parent widget.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (m_notify && e->button() == Qt::LeftButton) {
            NotifyOwner(this, STN_CLICKED);
            e->accept();
            return;
        }
        QLabel::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (m_notify && e->button() == Qt::LeftButton) {
            NotifyOwner(this, STN_DBLCLK);
            e->accept();
            return;
        }
        QLabel::mouseDoubleClickEvent(e);
    }

private:
    bool m_notify;
};

// --- buttons: the check changes only for the auto kinds, a radio is never
// unchecked by a click, and auto radios clear the others of their group.

class CheckWidget : public QCheckBox
{
public:
    explicit CheckWidget(bool bAuto) : m_auto(bAuto) {}

protected:
    // Qt calls this on a click, before it emits clicked. Without the auto style the box keeps its
    // state, and the owner has to change it through SetCheck.
    void nextCheckState() override
    {
        if (m_auto) QCheckBox::nextCheckState();
    }

private:
    bool m_auto;
};

class RadioWidget : public QRadioButton
{
public:
    // Qt would otherwise make all radios under one parent exclusive, ignoring WS_GROUP; the
    // clicked handler in CButton::Create clears the group instead.
    explicit RadioWidget(bool bAuto) : m_auto(bAuto) { setAutoExclusive(false); }

protected:
    void nextCheckState() override
    {
        if (m_auto) setChecked(true);
    }

private:
    bool m_auto;
};

}  // namespace

// --- group order of sibling controls

void platform_detail::NotifyOwner(QWidget* w, UINT nCode)
{
    if (CWnd* p = CWnd::FromHandlePermanent(w)) p->NotifyParent(nCode);
}


// Returns pFirst and the controls after it in the parent's child order, stopping before the next
// one with WS_GROUP. Children without a permanent CWnd are skipped.
std::vector<CWnd*> platform_detail::GroupFrom(CWnd* pFirst)
{
    std::vector<CWnd*> out;
    if (!pFirst || !pFirst->m_hWnd || !pFirst->m_hWnd->parentWidget()) return out;
    bool in = false;
    for (QObject* o : pFirst->m_hWnd->parentWidget()->children()) {
        if (!o->isWidgetType()) continue;
        CWnd* p = CWnd::FromHandlePermanent(static_cast<QWidget*>(o));
        if (!p) continue;
        if (p == pFirst) in = true;
        else if (in && (p->GetStyle() & WS_GROUP)) break;
        if (in) out.push_back(p);
    }
    return out;
}

// Remembers the latest WS_GROUP control met on the way to pCtrl. If the first and third of four
// controls carry the bit, the second yields the first and the fourth yields the third. The first
// control starts a group even without it.
CWnd* platform_detail::GroupStartOf(CWnd* pCtrl)
{
    if (!pCtrl || !pCtrl->m_hWnd || !pCtrl->m_hWnd->parentWidget()) return pCtrl;
    CWnd* start = nullptr;
    for (QObject* o : pCtrl->m_hWnd->parentWidget()->children()) {
        if (!o->isWidgetType()) continue;
        CWnd* p = CWnd::FromHandlePermanent(static_cast<QWidget*>(o));
        if (!p) continue;
        if (!start || (p->GetStyle() & WS_GROUP)) start = p;
        if (p == pCtrl) return start;
    }
    return pCtrl;
}

// --- CStatic

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    const DWORD type = dwStyle & SS_TYPEMASK;
    if (type == SS_BLACKFRAME || type == SS_ETCHEDHORZ || type == 0x0012 /* etched frame */) {
        auto* frame = new QFrame;
        frame->setFrameShape(type == SS_ETCHEDHORZ ? QFrame::HLine : QFrame::Box);
        frame->setFrameShadow(type == SS_BLACKFRAME ? QFrame::Plain : QFrame::Sunken);
        return AttachControl(frame, dwStyle, rect, pParentWnd, nID);
    }
    auto* label = new StaticLabel((dwStyle & SS_NOTIFY) != 0);
    if (type == SS_ICON) {
        // The picture at its own size, the control sized to it.
        CPicture picture;
        const CString text = lpszText ? lpszText : "";
        // A name such as "#12" carries the picture's number, here 12. Any other text gives 0,
        // which means no picture: the label then stays empty and keeps the caller's rectangle.
        const UINT nPictureId = text.Left(1) == "#" ? static_cast<UINT>(atoi(text.Mid(1))) : 0;
        const QImage* pImage = nPictureId && picture.LoadResource(nPictureId) ? picture.GetImage() : nullptr;
        RECT rc = rect;
        if (pImage) {
            label->setPixmap(QPixmap::fromImage(*pImage));
            rc.right = rc.left + picture.GetWidth();
            rc.bottom = rc.top + picture.GetHeight();
        }
        return AttachControl(label, dwStyle, rc, pParentWnd, nID);
    }
    // Keeps Qt from reading text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment align = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    align |= (dwStyle & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
    label->setAlignment(align);
    // Only the left, centred and right types wrap, and SS_CENTERIMAGE turns wrapping off for them
    // too.
    label->setWordWrap(type <= SS_RIGHT && !(dwStyle & SS_CENTERIMAGE));
    if (dwStyle & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setText(Q(lpszText));
    return AttachControl(label, dwStyle, rect, pParentWnd, nID);
}

void CStatic::SetTextColor(COLORREF color)
{
    if (!m_hWnd) return;
    QPalette pal = m_hWnd->palette();
    pal.setColor(QPalette::WindowText, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    m_hWnd->setPalette(pal);
}

void CStatic::SetBkColor(COLORREF color)
{
    if (!m_hWnd) return;
    // This value removes the fill, so the parent's background shows through.
    if (color == 0xFFFFFFFF) {
        m_hWnd->setAutoFillBackground(false);
        return;
    }
    QPalette pal = m_hWnd->palette();
    pal.setColor(QPalette::Window, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    m_hWnd->setPalette(pal);
    m_hWnd->setAutoFillBackground(true);
}

// --- CButton

void CButton::SetPictureResource(LPCTSTR lpszName)
{
    auto* b = qobject_cast<QPushButton*>(m_hWnd);
    if (!b || !lpszName) return;
    // The picture fills the button; the caption is drawn over it.
    const QString path = QStringLiteral(":/img/") + Q(lpszName) + QStringLiteral(".svg");
    b->setStyleSheet(QStringLiteral("QPushButton { border-image: url(%1); color: #FFFFFF; font-weight: bold; }"
                                    "QPushButton:pressed { padding-top: 2px; }"
                                    "QPushButton:disabled { color: #C0C0C0; }")
                         .arg(path));
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    const DWORD type = dwStyle & BS_TYPEMASK;
    const QString text = Q(lpszCaption);
    QWidget* w = nullptr;
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* c = new CheckWidget(type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE);
        c->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
        c->setText(text);
        w = c;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
        auto* r = new RadioWidget(type == BS_AUTORADIOBUTTON);
        r->setText(text);
        w = r;
        break;
    }
    case BS_GROUPBOX: {
        auto* g = new QGroupBox(text);
        // A frame drawn behind the controls; clicks go through it.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        g->setFocusPolicy(Qt::NoFocus);
        w = g;
        break;
    }
    default: {
        auto* b = new QPushButton(text);
        b->setDefault(type == BS_DEFPUSHBUTTON);
        if (dwStyle & BS_FLAT) b->setFlat(true);
        w = b;
        break;
    }
    }
    if (!AttachControl(w, dwStyle, rect, pParentWnd, nID)) return FALSE;
    if (type == BS_GROUPBOX) {
        // Lowering puts the frame behind its siblings and also first in the parent's child list,
        // the order GroupFrom and GroupStartOf walk.
        w->lower();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Qt emits clicked after nextCheckState, so the check is already updated here. The CWnd is
        // looked up at each click because the widget may outlive it.
        QObject::connect(b, &QAbstractButton::clicked, [b]() {
            auto* self = dynamic_cast<CButton*>(CWnd::FromHandlePermanent(b));
            if (!self) return;
            if (self->GetButtonStyle() == BS_AUTORADIOBUTTON) {
                // SetCheck does not emit clicked, so clearing the others sends no further
                // notifications. It happens before NotifyParent so that the parent's handler finds
                // the group settled.
                for (CWnd* p : GroupFrom(GroupStartOf(self))) {
                    auto* other = dynamic_cast<CButton*>(p);
                    if (other && other != self && other->GetButtonStyle() == BS_AUTORADIOBUTTON)
                        other->SetCheck(BST_UNCHECKED);
                }
            }
            self->NotifyParent(BN_CLICKED);
        });
    }
    return TRUE;
}

int CButton::GetCheck() const
{
    // QCheckBox is tested first because it is also a QAbstractButton, whose isChecked would report
    // the partial state as plain checked.
    if (auto* c = qobject_cast<QCheckBox*>(m_hWnd)) {
        switch (c->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd)) return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

// Changes only this control: checking a radio here does not clear the others of its group. On a
// two-state box BST_INDETERMINATE counts as checked, being non-zero.
void CButton::SetCheck(int nCheck)
{
    if (auto* c = qobject_cast<QCheckBox*>(m_hWnd)) {
        if (nCheck == BST_INDETERMINATE && c->isTristate()) c->setCheckState(Qt::PartiallyChecked);
        else c->setCheckState(nCheck ? Qt::Checked : Qt::Unchecked);
    } else if (auto* r = qobject_cast<QRadioButton*>(m_hWnd)) {
        r->setChecked(nCheck != BST_UNCHECKED);
    }
}

void CButton::SetButtonStyle(UINT nStyle, BOOL)
{
    auto* b = qobject_cast<QPushButton*>(m_hWnd);
    const DWORD type = nStyle & BS_TYPEMASK;
    // Other kinds are fixed at creation by their widget class. ModifyStyle keeps the stored style
    // in step with the default flag.
    if (b && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        b->setDefault(type == BS_DEFPUSHBUTTON);
        ModifyStyle(BS_TYPEMASK, type);
    }
}

void CButton::Click()
{
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd)) {
        // Runs the same path as a mouse click: check change, group clearing and notification.
        if (b->isEnabled()) b->click();
    }
}

// --- CProgressCtrl

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setProperty(kStepProperty, 10);
    if (dwStyle & PBS_VERTICAL) bar->setOrientation(Qt::Vertical);
    return AttachControl(bar, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    SetRange32(nLower, nUpper);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    auto* bar = qobject_cast<QProgressBar*>(m_hWnd);
    if (!bar) return;
    if (nUpper < nLower) std::swap(nLower, nUpper);
    // Read before setRange, which resets the bar when its value falls outside the new limits.
    // Position 80 under a new range of 0 to 50 thus becomes 50.
    const int pos = bar->value();
    bar->setRange(nLower, nUpper);
    bar->setValue(std::clamp(pos, nLower, nUpper));
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    auto* bar = qobject_cast<QProgressBar*>(m_hWnd);
    nLower = bar ? bar->minimum() : 0;
    nUpper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos)
{
    auto* bar = qobject_cast<QProgressBar*>(m_hWnd);
    if (!bar) return 0;
    const int old = bar->value();
    // QProgressBar ignores a value outside its range, so clamping is what moves the bar to the
    // nearest end.
    bar->setValue(std::clamp(nPos, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    auto* bar = qobject_cast<QProgressBar*>(m_hWnd);
    return bar ? bar->value() : 0;
}

int CProgressCtrl::OffsetPos(int nPos)
{
    // Stops at the ends through SetPos, unlike StepIt, which wraps; the result is the position
    // before the move.
    return SetPos(GetPos() + nPos);
}

int CProgressCtrl::SetStep(int nStep)
{
    if (!m_hWnd) return 0;
    const int old = m_hWnd->property(kStepProperty).toInt();
    m_hWnd->setProperty(kStepProperty, nStep);
    return old;
}

int CProgressCtrl::StepIt()
{
    auto* bar = qobject_cast<QProgressBar*>(m_hWnd);
    if (!bar) return 0;
    const int old = bar->value();
    const int lo = bar->minimum(), hi = bar->maximum();
    const long long span = static_cast<long long>(hi) - lo;
    // Added in 64 bits so that a large step cannot overflow. With range 0 to 100 and step 10, 95
    // gives 105 and wraps to 5, while 90 gives 100, which is not past the end and stays. With step
    // -10, 5 gives -5 and wraps to 95.
    long long pos = static_cast<long long>(old) + bar->property(kStepProperty).toInt();
    // Past either end the bar starts over from the other one.
    if (span > 0 && pos > hi) pos = lo + (pos - lo) % span;
    else if (span > 0 && pos < lo) pos = hi - (hi - pos) % span;
    else if (span == 0) pos = lo;
    bar->setValue(static_cast<int>(pos));
    return old;
}
