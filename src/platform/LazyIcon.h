// An icon whose pictures are made the first time one is wanted (painted,
// asked for as a pixmap or measured), not when the icon is made: for icons
// that are set while the program starts but drawn later or never (the
// program's own icon under a display that shows none, the menu bar's
// overflow arrow of a window wide enough for its menus).
#pragma once

#include <QIcon>
#include <functional>

// make: builds the icon as it would have been built at once, with at least
// one picture (the lazy icon counts as not null before it is made); called
// at most once, by the first copy of the icon that needs a picture or its
// list of sizes.
QIcon MakeLazyIcon(std::function<QIcon()> make);
