/*
 * Sorts Qt events by what set them off (the user, the program or neither) and holds a handler
 * scope of that origin open while Qt delivers the event.
 */
#include "platform/GuiApplication.h"

#include "platform/HandlerScope.h"

CGuiApplication::CGuiApplication(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {

EHandlerOrigin OriginOf(const QEvent* pEvent)
{
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return EHandlerOrigin::User;
    // Timers, queued calls and socket activity arrive through the event loop without direct input
    // from the user.
    case QEvent::Timer:
    case QEvent::ZeroTimerEvent:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
        return EHandlerOrigin::Program;
    default:
        // Posted messages of the program's own types.
        return pEvent->type() >= QEvent::User && pEvent->type() <= QEvent::MaxUser ? EHandlerOrigin::Program
                                                                                   : EHandlerOrigin::Neither;
    }
}

}  // namespace

bool CGuiApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    // The scope must be a named local: it then lasts until the base class has returned. An event
    // sent from within a handler comes through here again, so scopes nest.
    CHandlerScope scope(OriginOf(pEvent));
    return QApplication::notify(pReceiver, pEvent);
}
