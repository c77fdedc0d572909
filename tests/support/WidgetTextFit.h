// Checks that a window's controls can be read as the program's fonts draw
// them: every label, check box, option button, push button and drop-down
// list is wide enough for its text, no two controls lie over each other, none
// reaches past the window's edge, no text runs up to the next control, and no
// control sits on a group's frame.
#pragma once

#include <string>
#include <vector>

class QTreeView;
class QWidget;

namespace testsupport {

// One line per control whose text does not fit: "text: needs N, has M".
std::vector<std::string> TextsCutOff(const QWidget* pWindow);
// One line per pair of shown controls that overlap (group boxes, which hold
// others, excepted).
std::vector<std::string> OverlappingControls(const QWidget* pWindow);
// One line per shown control that reaches past the window's client area.
std::vector<std::string> ControlsOutside(const QWidget* pWindow);
// One line per label, check box or option button whose text runs to within
// nMinGap pixels of the next control on its line (or into it).
std::vector<std::string> CrowdedTexts(const QWidget* pWindow, int nMinGap);
// One line per control that lies on a group box's title or the top edge of
// its frame instead of inside it.
std::vector<std::string> ControlsOnGroupFrames(const QWidget* pWindow);
// One line per column caption and per cell of a report list whose text is
// wider than its column leaves it beside the margins the list draws with
// ("text: needs N, has M"): such a text shows cut short.
std::vector<std::string> ListCellsCutOff(const QTreeView* pList);
// How many pixel rows lie clear between a tree's top frame line and the ink
// of its first row's text, as it is painted (-1 when no ink is found).
int FirstRowGapBelowFrame(QTreeView* pTree);

}  // namespace testsupport
