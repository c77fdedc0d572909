/*
 * Filters the whole application's events and swallows paste keys, middle-button releases and drags
 * aimed at text inputs when their data is missing or has no format. The filter hangs on the
 * application object, so it runs before the target widget: returning true ends the event there,
 * false lets it through. Drags carry their own data to HasPasteData, while keys and clicks ask the
 * clipboard.
 */
#include "platform/PasteGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

bool IsTextWidget(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

// The text input an event is aimed at: the input itself, or the input whose
// viewport takes the mouse and the drops.
bool IsTextInput(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    if (IsTextWidget(w)) return true;
    // The viewport comparison keeps out other children of a text area, whose events are not input
    // to its text.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w && IsTextWidget(area);
}

class CPasteGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent*>(e)->matches(QKeySequence::Paste) || !IsTextInput(o)) return false;
            if (ClipboardHasPasteData(FALSE)) return false;
            // An accepted key press does not travel on to the parent widget.
            e->accept();
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() != Qt::MiddleButton || !IsTextInput(o)) return false;
            // Without a primary selection the platform has nothing for the middle button to paste,
            // so the release passes.
            if (!QGuiApplication::clipboard()->supportsSelection() || ClipboardHasPasteData(TRUE)) return false;
            e->accept();
            return true;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!IsTextInput(o) || HasPasteData(static_cast<QDropEvent*>(e)->mimeData())) return false;
            // Ignoring the event tells the drag's source that the drop is refused here.
            e->ignore();
            return true;
        default:
            return false;
        }
    }
};

}  // namespace

BOOL HasPasteData(const QMimeData* pData)
{
    return pData && !pData->formats().isEmpty();
}

BOOL ClipboardHasPasteData(BOOL bSelection)
{
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (!pClipboard) return FALSE;
    return HasPasteData(pClipboard->mimeData(bSelection ? QClipboard::Selection : QClipboard::Clipboard));
}

void InstallPasteGuard()
{
    // Goes with the application object it filters for.
    static QPointer<QObject> s_pGuard;
    // The pointer turns null when the application deletes its child, so a later application object
    // gets a new guard.
    if (s_pGuard || !qApp) return;
    s_pGuard = new CPasteGuard(qApp);
    qApp->installEventFilter(s_pGuard);
}
