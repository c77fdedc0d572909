// The quote lists of every screen the program shows, on the main view or
// inside a composite page, follow what their indicator columns are worked
// from at the view's tick.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "WalkScreens.h"
#include "app/MainFrame.h"
#include "blocks/BlockTextRecord.h"
#include "blocks/QuoteListBlock.h"
#include "data/DataTables.h"
#include "platform/TextRecord.h"

using namespace shelltest;

namespace {

class QuoteListsFollow : public LayoutFixture
{
};

}  // namespace

// Every quote list the walk's screens show - the lists, 大盘综合分析 and
// 综合看盘's sector list, 个股综合分析's 自选股 list, whichever the program
// puts on a screen - follows a change of its indicator columns' inputs (a
// formula, today's counts) at the view's tick, as the main list does: after
// the close, when no quote moves and nothing else paints the list again.
TEST_F(QuoteListsFollow, EveryQuoteListOnTheWalksScreensFollowsItsIndicatorInputs)
{
    ASSERT_NO_FATAL_FAILURE(LoadProgramFormulas(m_dir));
    // After the close, the clock held: no quote moves.
    ASSERT_NO_FATAL_FAILURE(StartSubscriberMarket({"--time", "150500", "--speed", "1", "--hold-clock"}));
    std::set<std::string> screensWithLists;
    for (const WalkScreen& screen : WalkScreens()) {
        SCOPED_TRACE(screen.strName);
        if (screen.open(*m_pFrame) != ScreenOpened::Yes) continue;
        // The lists the screen's paint draws, taken from the paint. The
        // record stays on: a list the screen puts in place of another
        // (a sector chosen) joins it at its first paint, one deleted
        // leaves it.
        text_record::SetRecorder([](const text_record::Event&) {});
        struct RecorderOff
        {
            ~RecorderOff() { text_record::SetRecorder(nullptr); }
        } recorderOff;
        View()->Invalidate(FALSE);
        View()->UpdateWindow();
        auto shownLists = [] {
            std::vector<const CQuoteListBlock*> lists;
            for (const blocks_testing::PaintedBlock& b : blocks_testing::PaintedBlocks())
                if (const auto* pList = dynamic_cast<const CQuoteListBlock*>(b.pBlock)) lists.push_back(pList);
            return lists;
        };
        const std::vector<const CQuoteListBlock*> lists = shownLists();
        if (lists.empty()) continue;
        screensWithLists.insert(screen.strName);
        // The inputs move; each list takes it at a tick of the view.
        GetDataTables().NoteIndicatorInputsChanged();
        const unsigned nInputs = GetDataTables().GetIndicatorInputs();
        // A paint of a corner of the first list (another block's area
        // dirty) does not show its figures: it stays due for the tick.
        const CRect rcCorner(lists[0]->m_rect.left, lists[0]->m_rect.top, lists[0]->m_rect.left + 20,
                             lists[0]->m_rect.top + 20);
        View()->InvalidateRect(&rcCorner, FALSE);
        View()->UpdateWindow();
        EXPECT_NE(lists[0]->m_nPaintedInputs, nInputs) << screen.strName << ": a corner's paint counted as the list's";
        std::string behind;
        const bool bFollowed = Pump([&] {
            behind.clear();
            const std::vector<const CQuoteListBlock*> now = shownLists();
            for (const CQuoteListBlock* p : now)
                // (the inputs may have moved again meanwhile: today's counts)
                if (p->m_nPaintedInputs < nInputs)
                    behind += " " + std::string(p->m_group.m_strName) + " at (" + std::to_string(p->m_rect.left) +
                              "," + std::to_string(p->m_rect.top) + ")";
            return behind.empty() && !now.empty();
        }, 8000);
        EXPECT_TRUE(bFollowed) << screen.strName << ": lists not following:" << behind;
    }
    std::string strScreens;
    for (const std::string& s : screensWithLists) strScreens += s + "; ";
    RecordProperty("screens_with_lists", strScreens);
    // The walk's screens hold lists of every kind: main view and composite.
    for (const char* pszName : {"61", "大盘综合分析", "个股综合分析 of 0600000", "综合看盘"})
        EXPECT_TRUE(std::any_of(screensWithLists.begin(), screensWithLists.end(),
                                [&](const std::string& s) { return s.find(pszName) != std::string::npos; }))
            << pszName;
}
