#include "platform/Message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <deque>
#include <map>

#include "platform/Sync.h"

namespace platform_detail {

namespace {

// One registered event type for every posted numeric message.
QEvent::Type PostedMessageType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

struct PostedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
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
    // Messages posted and not yet handled, oldest first; any thread posts.
    // Each posted wake event hands the oldest one to the target, so the
    // message itself crosses threads under this lock, not inside Qt's queue.
    CCriticalSection m_postedLock;
    std::deque<PostedMessage> m_posted;

    void Post(UINT message, WPARAM wParam, LPARAM lParam)
    {
        {
            CSingleLock lock(&m_postedLock, TRUE);
            m_posted.push_back({message, wParam, lParam});
        }
        // The wake event is copied by Qt's own code from a stack prototype,
        // so no field of it is written by this thread and read by another.
        const QEvent wake(PostedMessageType());
        QCoreApplication::postEvent(this, wake.clone());
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == PostedMessageType()) {
            PostedMessage m;
            {
                CSingleLock lock(&m_postedLock, TRUE);
                if (m_posted.empty()) return true;
                m = m_posted.front();
                m_posted.pop_front();
            }
            if (m_owner) m_owner->OnMessage(m.message, m.wParam, m.lParam);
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
    m_pPump->Post(message, wParam, lParam);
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

namespace {

// A call a worker hands to the UI thread, on the worker's stack while it waits.
struct UiCall
{
    const std::function<void()>& fn;
    CEvent done{};
};

constexpr UINT WM_UI_CALL = WM_USER;

// Runs on the UI thread the calls workers post to it.
class UiCallTarget : public CMessageTarget
{
protected:
    LRESULT OnMessage(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != WM_UI_CALL) return 0;
        auto* pCall = reinterpret_cast<UiCall*>(lParam);
        pCall->fn();
        pCall->done.SetEvent();
        return 0;
    }
};

UiCallTarget* g_pUiCalls = nullptr;

// Made on the UI thread as the application object is made, so every worker
// started after it sees the target whole.
void MakeUiCallTarget()
{
    if (!g_pUiCalls) g_pUiCalls = new UiCallTarget;
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(MakeUiCallTarget)

void RunOnUiThreadAndWait(const std::function<void()>& fn)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() == pApp->thread()) {
        fn();
        return;
    }
    UiCall call{fn};
    g_pUiCalls->PostMessage(WM_UI_CALL, 0, reinterpret_cast<LPARAM>(&call));
    call.done.Lock();
}
