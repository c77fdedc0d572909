// An icon for a Qt widget (a tool button, a list row) made from one image of
// an image list. The image is cut and decoded when the icon is first drawn,
// so a widget that stays hidden never decodes its pictures.
#pragma once

#include <QIcon>

class CImageList;

namespace platform_detail {

// The icon keeps its own copy of the list (the copies share the images), so
// the owner may empty or drop the list later. An index the list does not hold
// gives a transparent icon of the list's size.
QIcon ImageListIcon(const CImageList& images, int nImage);

}  // namespace platform_detail
