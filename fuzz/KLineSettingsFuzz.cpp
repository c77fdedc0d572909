// The K-line charts' pane stack and kind as "TVORK.ini" keeps them (section
// "HisPic": the count, the names and weights, the kind, the built-in names'
// renames), and what the charts do with them: two charts built from the
// file, laid out and painted; a change made on one (a typed indicator, a
// pane closed, the kind) is kept in one write whose count names exactly the
// panes written, the other chart and a chart built afterwards show the
// same stack, and freeing the charts writes nothing.
//
// Input: the size (two bytes), the code typed (run), the pane closed and the
// kind (bytes), then the settings file.
#include <string>
#include <vector>

#include "ChartTestSupport.h"
#include "FuzzGui.h"
#include "FuzzTarget.h"
#include "charts/history/HisPic.h"
#include "charts/history/KLineSettings.h"
#include "charts/history/TechPic.h"
#include "platform/Dc.h"
#include "platform/Profile.h"

namespace {

blocktest::TestHost& Host()
{
    static blocktest::TestHost& host = [&]() -> blocktest::TestHost& {
        blocktest::TestHost& h = fuzz::GuiHost(1200, 900);
        charttest::LoadTestFormulas();
        return h;
    }();
    return host;
}

void Paint(CHisPic& chart)
{
    CDC* pDC = Host().GetDC();
    chart.Draw(pDC, TRUE);
    Host().ReleaseDC(pDC);
}

// What the settings name: the count written and the names 1..count.
KLineStackSetting Kept()
{
    KLineStackSetting stack;
    stack.nKind = CKLineSettings::ReadKind();
    const int nCount = CKLineSettings::ReadCount();
    for (int i = 1; i <= nCount && i <= CKLineSettings::kMaxPanes; ++i) stack.panes.push_back(CKLineSettings::ReadPane(i));
    return stack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int cx = 200 + in.Byte() * 4, cy = 150 + in.Byte() * 3;
    // A code as the keyboard wizard gives one: letters and digits.
    std::string code = in.Run(12);
    for (char& c : code) c = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[static_cast<unsigned char>(c) % 36];
    const int nClose = in.Byte();
    const int nKind = in.Byte();
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("TVORK.ini", in.Rest());
    Host();

    auto build = [&] {
        auto p = std::make_unique<CHisPic>();
        p->Init();
        p->SetRect(0, 0, cx, cy);
        Paint(*p);
        return p;
    };
    auto changed = build();
    auto other = build();
    const int nPanes = static_cast<int>(changed->StackSetting().panes.size());
    fuzz::FuzzCheck(nPanes >= 1 && nPanes <= CKLineSettings::kMaxPanes, "the panes built are of the count");
    fuzz::FuzzCheck(changed->StackSetting() == other->StackSetting(), "two charts built from one file agree");

    // The user's changes; each kept one is the stack every chart shows.
    const std::string before = scratch.Read("TVORK.ini");
    if (!code.empty()) changed->OnKeyCode(CString(code.c_str()));
    if (!changed->m_charts.empty()) {
        const CTechPic* p = changed->m_charts[static_cast<size_t>(nClose) % changed->m_charts.size()];
        changed->LButtonUp(p->m_rcCloseBox.CenterPoint());
    }
    static const char* const kKinds[5] = {"K", "B", "P", "W", "S"};
    changed->OnKeyCode(kKinds[nKind % 5]);
    Paint(*changed);
    const KLineStackSetting last = changed->StackSetting();
    if (scratch.Read("TVORK.ini") != before) {
        fuzz::FuzzCheck(Kept() == last, "the settings name exactly the panes changed, count and all");
        fuzz::FuzzCheck(other->StackSetting() == last, "the other chart shows the change");
    }
    Paint(*other);
    const std::string afterChanges = scratch.Read("TVORK.ini");
    changed.reset();
    other.reset();
    fuzz::FuzzCheck(scratch.Read("TVORK.ini") == afterChanges, "freeing a chart writes nothing");
    if (afterChanges != before) fuzz::FuzzCheck(build()->StackSetting() == last, "a chart built afterwards agrees");
    return 0;
}
