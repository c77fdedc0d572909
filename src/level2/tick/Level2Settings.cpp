/*
 * Keeps one process-wide settings object, filled from the ini file on first access unless a caller
 * installed values earlier.
 */
#include "level2/tick/Level2Settings.h"

#include "platform/Profile.h"
#include "platform/SystemPath.h"

namespace {

bool g_bLoaded = false;
Level2Settings g_settings;

}  // namespace

Level2Settings ReadLevel2Settings(const CString& strIni)
{
    // The two display flags are not in the file and keep their struct defaults.
    Level2Settings s;
    s.m_nPankouRefreshTime = static_cast<short>(GetPrivateProfileInt("Settings", "PankouRefreshTime", 2000, strIni));
    s.m_nPankouWheelLines = static_cast<int>(GetPrivateProfileInt("Settings", "PankouWheelLines", 3, strIni));
    s.m_nPankouHilightCount = static_cast<int>(GetPrivateProfileInt("Settings", "PankouHilightCount", 400, strIni));
    s.m_nTranOneSecond = static_cast<int>(GetPrivateProfileInt("Settings", "TranOneSecond", 0, strIni));
    return s;
}

Level2Settings& GetLevel2Settings()
{
    if (!g_bLoaded) {
        g_bLoaded = true;
        g_settings = ReadLevel2Settings(GetAppFolder() + "TVORK.ini");
    }
    return g_settings;
}

void SetLevel2Settings(const Level2Settings& settings)
{
    // Marks the settings loaded, so a later first GetLevel2Settings doesn't overwrite them from
    // the file.
    g_bLoaded = true;
    g_settings = settings;
}
