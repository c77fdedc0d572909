// Checks that a window's controls can be read as the program's fonts draw
// them: every label, check box, option button, push button and drop-down
// list is wide enough for its text, no two controls lie over each other, and
// none reaches past the window's edge.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// One line per control whose text does not fit: "text: needs N, has M".
std::vector<std::string> TextsCutOff(const QWidget* pWindow);
// One line per pair of shown controls that overlap (group boxes, which hold
// others, excepted).
std::vector<std::string> OverlappingControls(const QWidget* pWindow);
// One line per shown control that reaches past the window's client area.
std::vector<std::string> ControlsOutside(const QWidget* pWindow);

}  // namespace testsupport
