// The settings of the Level-2 panes ([Settings] of "TVORK.ini", read at
// start-up) and the application's tick-list flag. The application installs
// its values with SetLevel2Settings; until then they are read from the
// settings file on first use.
#pragma once

#include "platform/CString.h"

struct Level2Settings
{
    short m_nPankouRefreshTime = 2000;  // ms between throttled redraws of the restoration page
    int m_nPankouWheelLines = 3;
    int m_nPankouHilightCount = 400;    // lots above which a restored order is highlighted
    int m_nTranOneSecond = 0;           // nonzero: ticks are only appended, never trimmed
    // 1 while the tick-detail block shows its tick list, 0 while the
    // restoration page covers the frame.
    int m_bTickList = 1;
    // 1 while a pane of the Level-2 ranking panel is shown enlarged.
    int m_bEnlargedView = 0;
};

Level2Settings& GetLevel2Settings();
void SetLevel2Settings(const Level2Settings& settings);
// The four values of section Settings of the file.
Level2Settings ReadLevel2Settings(const CString& strIniPath);
