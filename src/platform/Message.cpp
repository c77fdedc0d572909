#include "platform/Message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimerEvent>
#include <map>

namespace platform_detail {

namespace {

// One registered event type for every posted numeric message.
QEvent::Type PostedMessageType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class PostedMessageEvent : public QEvent
{
public:
    PostedMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(PostedMessageType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
    {
    }
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

}  // namespace

// The Qt side of a message target: receives its posted events and its
// timer events and hands them to the target.
class MessagePump : public QObject
{
public:
    explicit MessagePump(CMessageTarget* owner) : m_owner(owner) {}

    CMessageTarget* m_owner;
    std::map<UINT, int> m_timers;  // system timer id -> Qt timer id

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == PostedMessageType()) {
            auto* m = static_cast<PostedMessageEvent*>(e);
            if (m_owner) m_owner->OnMessage(m->m_message, m->m_wParam, m->m_lParam);
            return true;
        }
        return QObject::event(e);
    }

    void timerEvent(QTimerEvent* e) override
    {
        for (const auto& [id, qtId] : m_timers) {
            if (qtId == e->timerId()) {
                if (m_owner) m_owner->OnTimer(id);
                return;
            }
        }
    }
};

}  // namespace platform_detail

using platform_detail::MessagePump;
using platform_detail::PostedMessageEvent;

CMessageTarget::CMessageTarget() : m_pPump(new MessagePump(this)) {}

CMessageTarget::~CMessageTarget()
{
    // Deleting the QObject drops its queued events and stops its timers.
    m_pPump->m_owner = nullptr;
    delete m_pPump;
}

UINT CMessageTarget::SetTimer(UINT nIDEvent, UINT nElapse)
{
    if (nIDEvent == 0) return 0;
    KillTimer(nIDEvent);
    int qtId = m_pPump->startTimer(static_cast<int>(nElapse));
    if (qtId == 0) return 0;
    m_pPump->m_timers[nIDEvent] = qtId;
    return nIDEvent;
}

BOOL CMessageTarget::KillTimer(UINT nIDEvent)
{
    auto it = m_pPump->m_timers.find(nIDEvent);
    if (it == m_pPump->m_timers.end()) return FALSE;
    m_pPump->killTimer(it->second);
    m_pPump->m_timers.erase(it);
    return TRUE;
}

BOOL CMessageTarget::IsTimerRunning(UINT nIDEvent) const
{
    return m_pPump->m_timers.count(nIDEvent) != 0;
}

BOOL CMessageTarget::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication::postEvent(m_pPump, new PostedMessageEvent(message, wParam, lParam));
    return TRUE;
}

LRESULT CMessageTarget::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return OnMessage(message, wParam, lParam);
}

LRESULT CMessageTarget::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

void CMessageTarget::OnTimer(UINT) {}
