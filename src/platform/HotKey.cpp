#include "platform/HotKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/Wnd.h"
#include "platform/WndPrivate.h"

namespace {

struct HotKey
{
    CWnd* pWnd;
    QPointer<QWidget> widget;  // the window's widget when it was registered
    int id;
    UINT modifiers;
    UINT vk;
    int qtKey;
};

std::vector<HotKey>& HotKeys()
{
    static std::vector<HotKey> keys;
    return keys;
}

bool IsGone(const HotKey& k)
{
    return !k.widget || CWnd::FromHandlePermanent(k.widget) != k.pWnd;
}

// A hot key whose window went is no longer registered.
void DropGone()
{
    std::erase_if(HotKeys(), IsGone);
}

void Deliver(const HotKey& k)
{
    if (IsGone(k)) return;
    k.pWnd->PostMessage(WM_HOTKEY, static_cast<WPARAM>(k.id), MAKELPARAM(k.modifiers, k.vk));
}

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

UINT ModifiersOf(Qt::KeyboardModifiers mods)
{
    UINT n = 0;
    if (mods & Qt::AltModifier) n |= MOD_ALT;
    if (mods & Qt::ControlModifier) n |= MOD_CONTROL;
    if (mods & Qt::ShiftModifier) n |= MOD_SHIFT;
    if (mods & Qt::MetaModifier) n |= MOD_WIN;
    return n;
}

const HotKey* Match(const QKeyEvent* e)
{
    const UINT mods = ModifiersOf(e->modifiers());
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    for (const HotKey& k : HotKeys()) {
        if (IsGone(k) || k.qtKey != e->key() || k.modifiers != mods) continue;
        // A key of the numeric pad is its own key.
        if ((k.vk >= VK_NUMPAD0 && k.vk <= VK_DIVIDE) != keypad) continue;
        return &k;
    }
    return nullptr;
}

// While a modal dialog runs, the windows behind it take no keys, hot keys
// included; the dialog's own keys (its mnemonics among them) stay its own.
bool BlockedByModal(const HotKey& k)
{
    return platform_detail::IsBlockedByModal(k.widget);
}

// The hot keys come before anything in the application's windows sees the
// key: before the focus widget, before the menu bar's mnemonics and the
// shortcuts, and whichever window has (or lacks) the activation, as a
// hot key of the desktop would. A window that reports the key as an
// override takes it as a press, which is where the hot key fires.
class HotKeyFilter : public QObject
{
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        const HotKey* p = Match(key);
        if (!p || (!o->isWidgetType() && !qobject_cast<QWindow*>(o)) || BlockedByModal(*p)) return false;
        if (e->type() == QEvent::ShortcutOverride) {
            key->accept();
            return true;
        }
        // Held down, the key fires once.
        if (!key->isAutoRepeat()) Deliver(*p);
        return true;
    }
};

void InstallFilter()
{
    static QPointer<HotKeyFilter> filter;
    if (filter || !qApp) return;
    filter = new HotKeyFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

BOOL RegisterHotKey(CWnd* pWnd, int id, UINT fsModifiers, UINT vk)
{
    if (!pWnd || !pWnd->m_hWnd) return FALSE;
    const int key = QtKeyFromVirtualKey(vk);
    if (!key) return FALSE;
    fsModifiers &= kModifierMask;
    DropGone();
    auto& keys = HotKeys();
    // Ids belong to their window; a combination to one hot key.
    for (const HotKey& k : keys) {
        const bool same = k.pWnd == pWnd && k.id == id;
        if (!same && k.modifiers == fsModifiers && k.vk == vk) return FALSE;
    }
    UnregisterHotKey(pWnd, id);
    InstallFilter();
    keys.push_back({pWnd, pWnd->m_hWnd, id, fsModifiers, vk, key});
    return TRUE;
}

BOOL UnregisterHotKey(CWnd* pWnd, int id)
{
    auto& keys = HotKeys();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->pWnd == pWnd && it->id == id) {
            keys.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL TriggerHotKey(UINT fsModifiers, UINT vk)
{
    DropGone();
    for (const HotKey& k : HotKeys())
        if (k.modifiers == (fsModifiers & kModifierMask) && k.vk == vk) {
            Deliver(k);
            return TRUE;
        }
    return FALSE;
}
