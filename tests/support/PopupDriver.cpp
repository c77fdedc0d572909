/*
 * Drives a menu from a timer, because open() does not return while the menu runs its own event
 * loop. Each tick looks for a visible popup not yet handled, records the first one, and sends
 * Enter or Escape, which lets open() go on. The results gather in one PopupRun that the timer's
 * handler fills by reference.
 */
#include "PopupDriver.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace testsupport {

const PopupItem* PopupRun::Find(UINT nID) const
{
    for (const PopupItem& item : items)
        if (item.nID == nID) return &item;
    return nullptr;
}

namespace {

void SendKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

}  // namespace

PopupRun RunPopup(const std::function<void()>& open, UINT nChoose, const std::function<void()>& onShown)
{
    PopupRun run;
    QMenu* pHandled = nullptr;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A menu may still be the active popup on a later tick, and must not be counted or sent a
        // key twice.
        if (!pMenu || pMenu == pHandled || !pMenu->isVisible()) return;
        pHandled = pMenu;
        ++run.nShown;
        if (run.nShown == 1) {
            run.ptShown = pMenu->pos();
            run.image = pMenu->grab().toImage();
            if (onShown) onShown();
        }
        QAction* pChoice = nullptr;
        for (QAction* a : pMenu->actions()) {
            if (a->isSeparator()) continue;
            PopupItem item;
            item.nID = a->data().toUInt();
            item.strText = a->text();
            item.bEnabled = a->isEnabled();
            item.bChecked = a->isChecked();
            item.bSubMenu = a->menu() != nullptr;
            if (run.nShown == 1) run.items.push_back(item);
            // Items without a command carry 0, so nChoose 0 must be ruled out or it would match
            // them.
            if (nChoose && item.nID == nChoose && item.bEnabled && !item.bSubMenu) pChoice = a;
        }
        if (pChoice) {
            pMenu->setActiveAction(pChoice);
            run.bChosen = true;
            SendKey(pMenu, Qt::Key_Return);
        } else {
            SendKey(pMenu, Qt::Key_Escape);
        }
    });
    timer.start();
    open();
    timer.stop();
    return run;
}

}  // namespace testsupport
