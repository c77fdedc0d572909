// The K-line charts' pane stack and price-pane kind as the user made them
// last, kept in section "HisPic" of "TVORK.ini": the one copy that every
// K-line chart builds its panes from. A chart writes it only the moment the
// user changes its panes or kind there, and every other open chart (on the
// page, kept for Back, in a floating window) follows at once; no chart writes
// back what it read earlier.
#pragma once

#include <vector>

#include "platform/CString.h"

class CHisPic;

struct KLinePaneSetting
{
    CString strIndicator;
    int nWeight = 0;
    friend bool operator==(const KLinePaneSetting&, const KLinePaneSetting&) = default;
};

// The panes of the count, top to bottom (the volume pane a chart adds for
// lack of one is none of them), and the price pane's kind.
struct KLineStackSetting
{
    int nKind = 1;
    std::vector<KLinePaneSetting> panes;
    friend bool operator==(const KLineStackSetting&, const KLineStackSetting&) = default;
};

class CKLineSettings
{
public:
    // Six configured panes and one typed on a chart of six.
    static constexpr int kMaxPanes = 7;
    static constexpr const char* kSection = "HisPic";
    static constexpr const char* kIniFile = "TVORK.ini";

    static CString ReadKey(const CString& strKey, const char* pszDefault);
    // "KLineType" (1 when missing) and "ChartNum" as written (3 when missing).
    static int ReadKind();
    static int ReadCount();
    // The panes a chart of nCount builds: 1..6, or seven when a seventh was
    // written beside a count of seven or more.
    static int PaneCount(int nCount);
    // Pane i (1-based): its name (the built-in one by default) and weight
    // (500 for the price pane, 300 for the others, when missing or 0).
    static KLinePaneSetting ReadPane(int i);
    // The built-in stack's indicator i (1..6) by its first name ("VOL"),
    // the key of its new name prefixed ("VOLName"); "" for any other i.
    static const char* BuiltInIndicator(int i);
    // The built-in stack's indicator i (1..6), as renamed.
    static CString DefaultIndicator(int i);
    // The user's change made on pFrom (NULL: none of the charts): written in
    // one write, the count naming exactly the panes written, then every other
    // open K-line chart builds its panes from it. A write that fails is told
    // and FALSE; the charts keep what the file holds.
    static BOOL Store(const KLineStackSetting& stack, CHisPic* pFrom);
};
