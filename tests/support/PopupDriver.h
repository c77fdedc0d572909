// Drives a real popup menu as a user does: the menu is shown by the program
// through the platform (QMenu::exec), and once it is on screen its items are
// read and one is made current and taken with Enter, or the menu is left
// with Escape. Nothing of the menu code is replaced.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

#include "platform/WinTypes.h"

namespace testsupport {

struct PopupItem
{
    UINT nID = 0;       // the command id the action carries, 0 for none
    QString strText;    // the action's text (an owner-drawn item carries its marker)
    bool bEnabled = false;
    bool bChecked = false;
    bool bSubMenu = false;
};

struct PopupRun
{
    // Every menu that showed while open() ran, outermost first.
    int nShown = 0;
    std::vector<PopupItem> items;  // the first menu's items
    QPoint ptShown;                // where the first menu's top left showed, on screen
    QImage image;                  // the first menu as it showed, drawn by its style
    // The item with the command was there, enabled, and was taken.
    bool bChosen = false;
    const PopupItem* Find(UINT nID) const;
};

// Runs open(), which is expected to show a popup menu and wait in it; the
// item of command nChoose is taken (0, a missing or a greyed item: the menu
// is left with Escape). Returns when open() returns. onShown, when given,
// runs once the first menu is on screen, before anything is chosen.
PopupRun RunPopup(const std::function<void()>& open, UINT nChoose, const std::function<void()>& onShown = {});

}  // namespace testsupport
