/*
 * Reads and writes the K-line pane stack in a profile section. Reading goes key by key: pane i
 * takes its name from Chart<i> and its weight from Chart<i>H, and a missing name falls back to the
 * built-in stack. Store collects the whole key list first, writes it in one call and announces the
 * change only after that write succeeded, so no chart rebuilds from a failed save.
 */
#include "charts/history/KLineSettings.h"

#include <algorithm>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StoreWatcher.h"

namespace {

const char* const kBuiltInCharts[6] = {"SMX", "NDB", "XDT", "VOL", "KDJ", "BIAS"};

}  // namespace

CString CKLineSettings::ReadKey(const CString& strKey, const char* pszDefault)
{
    char buf[100] = {};
    // A value longer than 99 bytes is cut to fit the buffer.
    GetPrivateProfileString(kSection, strKey, pszDefault, buf, sizeof(buf), kIniFile);
    buf[sizeof(buf) - 1] = 0;
    return CString(buf);
}

int CKLineSettings::ReadKind()
{
    return static_cast<int>(GetPrivateProfileInt(kSection, "KLineType", 1, kIniFile));
}

int CKLineSettings::ReadCount()
{
    return static_cast<int>(GetPrivateProfileInt(kSection, "ChartNum", 3, kIniFile));
}

int CKLineSettings::PaneCount(int nCount)
{
    // A count of 9 gives seven panes while Chart7 has a name, otherwise 6; a count of 0 or below
    // gives 1.
    if (nCount >= kMaxPanes && !ReadKey("Chart7", "").IsEmpty()) return kMaxPanes;
    return std::clamp(nCount, 1, 6);
}

KLinePaneSetting CKLineSettings::ReadPane(int i)
{
    CString strKey;
    strKey.Format("Chart%d", i);
    KLinePaneSetting pane;
    pane.strIndicator = ReadKey(strKey, DefaultIndicator(i));
    pane.nWeight = std::atoi(ReadKey(strKey + "H", "").GetString());
    // atoi gives 0 for a missing or non-numeric weight as well, so these take the default too.
    if (pane.nWeight == 0) pane.nWeight = i == 1 ? 500 : 300;
    return pane;
}

const char* CKLineSettings::BuiltInIndicator(int i)
{
    return i >= 1 && i <= 6 ? kBuiltInCharts[i - 1] : "";
}

CString CKLineSettings::DefaultIndicator(int i)
{
    if (i < 1 || i > 6) return CString();
    // "VOLName=AVOL" once VOL was renamed AVOL.
    return ReadKey(CString(kBuiltInCharts[i - 1]) + "Name", kBuiltInCharts[i - 1]);
}

BOOL CKLineSettings::Store(const KLineStackSetting& stack, CHisPic* pFrom)
{
    std::vector<ProfileKeyValue> keys;
    auto number = [](int n) {
        CString str;
        str.Format("%d", n);
        return str;
    };
    keys.emplace_back("KLineType", number(stack.nKind));
    keys.emplace_back("ChartNum", number(static_cast<int>(stack.panes.size())));
    int i = 0;
    for (const KLinePaneSetting& pane : stack.panes) {
        CString strKey;
        strKey.Format("Chart%d", ++i);
        keys.emplace_back(strKey, pane.strIndicator);
        keys.emplace_back(strKey + "H", number(pane.nWeight));
    }
    if (!WritePrivateProfileKeys(kSection, keys, kIniFile)) {
        ReportSaveFailure("设置");
        return FALSE;
    }
    AnnounceStoreChange(STORED_KLINE_PANES, pFrom);
    return TRUE;
}
