#include "platform/HotKey.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <vector>

#include "platform/Wnd.h"

namespace {

struct HotKey
{
    CWnd* pWnd;
    QPointer<QWidget> widget;  // the window's widget when it was registered
    int id;
    UINT modifiers;
    UINT vk;
    QPointer<QShortcut> shortcut;
};

std::vector<HotKey>& HotKeys()
{
    static std::vector<HotKey> keys;
    return keys;
}

// A hot key whose window went is no longer registered.
void DropGone()
{
    auto& keys = HotKeys();
    std::erase_if(keys, [](const HotKey& k) {
        const bool gone = !k.widget || CWnd::FromHandlePermanent(k.widget) != k.pWnd;
        if (gone && k.shortcut) delete k.shortcut.data();
        return gone;
    });
}

void Deliver(const HotKey& k)
{
    if (!k.widget || CWnd::FromHandlePermanent(k.widget) != k.pWnd) return;
    k.pWnd->PostMessage(WM_HOTKEY, static_cast<WPARAM>(k.id), MAKELPARAM(k.modifiers, k.vk));
}

constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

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
    int combo = key;
    if (fsModifiers & MOD_ALT) combo |= Qt::AltModifier;
    if (fsModifiers & MOD_CONTROL) combo |= Qt::ControlModifier;
    if (fsModifiers & MOD_SHIFT) combo |= Qt::ShiftModifier;
    if (fsModifiers & MOD_WIN) combo |= Qt::MetaModifier;
    if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) combo |= Qt::KeypadModifier;
    auto* shortcut = new QShortcut(QKeySequence(combo), pWnd->m_hWnd);
    // Anywhere in the application, whichever of its windows is active.
    shortcut->setContext(Qt::ApplicationShortcut);
    shortcut->setAutoRepeat(false);
    keys.push_back({pWnd, pWnd->m_hWnd, id, fsModifiers, vk, shortcut});
    const HotKey entry = keys.back();
    QObject::connect(shortcut, &QShortcut::activated, [entry]() { Deliver(entry); });
    return TRUE;
}

BOOL UnregisterHotKey(CWnd* pWnd, int id)
{
    auto& keys = HotKeys();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->pWnd == pWnd && it->id == id) {
            if (it->shortcut) delete it->shortcut.data();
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
