#include "platform/Message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimerEvent>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "platform/Sync.h"

namespace platform_detail {

namespace {

// One registered event type for every posted numeric message.
QEvent::Type PostedMessageType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// A posted message, or a posted call when call is set.
struct PostedMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::function<void()> call;
};

}  // namespace

class MessagePump;

// Wakes the application's thread for the messages other threads post to its
// targets. Qt's post queue hands its events between threads under a lock the
// thread build cannot see, so a worker never posts a Qt event: it queues the
// target here under the program's own lock and signals an eventfd, and the
// application's thread, woken by its socket notifier, posts the wake events
// to itself.
class CrossThreadWaker : public QObject
{
public:
    explicit CrossThreadWaker(QObject* parent) : QObject(parent)
    {
        m_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_fd < 0) return;
        m_pNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { PostReadyWakes(); });
        CSingleLock lock(&Lock(), TRUE);
        s_pWaker = this;
    }
    ~CrossThreadWaker() override
    {
        {
            CSingleLock lock(&Lock(), TRUE);
            if (s_pWaker == this) s_pWaker = nullptr;
        }
        delete m_pNotifier;
        if (m_fd >= 0) ::close(m_fd);
    }
    CrossThreadWaker(const CrossThreadWaker&) = delete;
    CrossThreadWaker& operator=(const CrossThreadWaker&) = delete;

    // From another thread: one wake event for pump, whose thread must be the
    // waker's. False when there is no such waker (the caller posts to Qt).
    static bool Wake(MessagePump* pump);
    // The pump is going away: its queued wakes are dropped.
    static void Forget(MessagePump* pump)
    {
        CSingleLock lock(&Lock(), TRUE);
        if (s_pWaker) std::erase(s_pWaker->m_ready, pump);
    }

private:
    void PostReadyWakes();

    // Guards s_pWaker and the waker's m_ready; any thread takes it. Never
    // destroyed: targets that are static objects go after every other static.
    static CCriticalSection& Lock()
    {
        static auto* pLock = new CCriticalSection;
        return *pLock;
    }
    static inline CrossThreadWaker* s_pWaker = nullptr;
    int m_fd = -1;
    QSocketNotifier* m_pNotifier = nullptr;
    std::vector<MessagePump*> m_ready;  // one entry per message waiting for its wake
};

// The Qt side of a message target: receives its posted events and its
// timer events and hands them to the target.
class MessagePump : public QObject
{
public:
    explicit MessagePump(CMessageTarget* owner) : m_owner(owner) {}

    CMessageTarget* m_owner;
    std::map<UINT, int> m_timers;  // system timer id -> Qt timer id
    // Messages and calls posted and not yet handled, oldest first; any
    // thread posts. Each posted wake event hands the oldest one to the
    // target, so it crosses threads under this lock, not inside Qt's queue.
    // Calls still here when the target goes are destroyed unrun with it.
    CCriticalSection m_postedLock;
    std::deque<PostedMessage> m_posted;

    void Post(PostedMessage posted)
    {
        {
            CSingleLock lock(&m_postedLock, TRUE);
            m_posted.push_back(std::move(posted));
        }
        if (QThread::currentThread() != thread() && CrossThreadWaker::Wake(this)) return;
        PostWake();
    }

    void PostWake() { QCoreApplication::postEvent(this, new QEvent(PostedMessageType())); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == PostedMessageType()) {
            PostedMessage m;
            {
                CSingleLock lock(&m_postedLock, TRUE);
                if (m_posted.empty()) return true;
                m = std::move(m_posted.front());
                m_posted.pop_front();
            }
            // Either may destroy the target; the call is this frame's own.
            if (m.call)
                m.call();
            else if (m_owner)
                m_owner->OnMessage(m.message, m.wParam, m.lParam);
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

bool CrossThreadWaker::Wake(MessagePump* pump)
{
    CSingleLock lock(&Lock(), TRUE);
    if (!s_pWaker || s_pWaker->thread() != pump->thread()) return false;
    s_pWaker->m_ready.push_back(pump);
    const std::uint64_t one = 1;
    // The counter only grows (a full counter still leaves the fd readable),
    // so a failed write loses no wake: the list above holds them.
    [[maybe_unused]] const ssize_t n = ::write(s_pWaker->m_fd, &one, sizeof one);
    return true;
}

void CrossThreadWaker::PostReadyWakes()
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_fd, &count, sizeof count);
    std::vector<MessagePump*> ready;
    {
        CSingleLock lock(&Lock(), TRUE);
        ready.swap(m_ready);
    }
    // Pumps of this thread are destroyed only on it, so none goes while this runs.
    for (MessagePump* pump : ready) pump->PostWake();
}

}  // namespace platform_detail

using platform_detail::MessagePump;

CMessageTarget::CMessageTarget() : m_pPump(new MessagePump(this)) {}

CMessageTarget::~CMessageTarget()
{
    // Deleting the QObject drops its queued events and stops its timers.
    m_pPump->m_owner = nullptr;
    platform_detail::CrossThreadWaker::Forget(m_pPump);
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
    m_pPump->Post({message, wParam, lParam, {}});
    return TRUE;
}

BOOL CMessageTarget::PostCall(std::function<void()> fn)
{
    if (!fn) return FALSE;
    m_pPump->Post({0, 0, 0, std::move(fn)});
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

// Runs on the UI thread the calls workers wait for.
CMessageTarget* g_pUiCalls = nullptr;

// Made on the UI thread as the application object is made, so every worker
// started after it sees the target whole; the waker goes with the application
// object (its socket notifier belongs to that object's event dispatcher).
void MakeUiCallTarget()
{
    new platform_detail::CrossThreadWaker(QCoreApplication::instance());
    if (!g_pUiCalls) g_pUiCalls = new CMessageTarget;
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
    CEvent done;
    g_pUiCalls->PostCall([&fn, &done] {
        fn();
        done.SetEvent();
    });
    done.Lock();
}

void RunOnUiThread(std::function<void()> fn)
{
    if (!fn) return;
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() == pApp->thread()) {
        fn();
        return;
    }
    g_pUiCalls->PostCall(std::move(fn));
}
