// The screen-block base: default operations, background drawing, the request
// path through the view's quote socket, and the replay members.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "StockTestSupport.h"
#include "BlockTestHost.h"
#include "data/DataTables.h"
#include "net/AppSession.h"
#include "blocks/BlockBase.h"
#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "controls/ColorTable.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "platform/Dc.h"

namespace {

// A block with a standing request of its own, as every data block has.
class CRequestBlock : public CBlockBase
{
public:
    // The serial is drawn once, at construction, and kept as long as the block lives: AddData,
    // RemoveData and Data all find the same record by it, and a record made anew after the socket
    // dropped the old one carries it again.
    CRequestBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

    void AddData() override
    {
        CBlockBase::AddData();
        // Counted before the request is made, so m_nAdds tells how often AddData was called, even
        // when no record could be had and nothing was sent.
        ++m_nAdds;
        CSockData* pData = GetOrAddRequest(m_dwDataID, 11113);
        if (!pData) return;
        // The body and its length go into the record before SendSockData, which is handed only the
        // serial and so has to find them there.
        pData->m_pBody[0] = 0x42;
        pData->m_nBodyLen = 1;
        GetBlockSocket()->SendSockData(m_dwDataID);
    }
    void RemoveData() override
    {
        ++m_nRemoves;
        WithdrawRequest(m_dwDataID);
    }
    void Data(BOOL) override
    {
        // TakeReply answers true once per reply. The flag is set here and never cleared, so a test
        // that wants to see a second call do nothing has to reset it first.
        if (TakeReply(m_dwDataID)) m_bDataArrived = TRUE;
    }

    DWORD m_dwDataID;
    int m_nAdds = 0;
    int m_nRemoves = 0;
};

class BlockBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data_testing::ResetTables();
        net_testing::ResetSession();
        // The scheme fills the table first, then the background entry is overwritten; the other
        // way round the scheme could replace it. The colour differs from the white the tests paint
        // beforehand, so one pixel tells whether a block filled its background.
        DefaultColorScheme(g_colorTable);
        g_colorTable[COLORIDX_BACKGROUND] = RGB(10, 20, 30);
    }

    // As a fixture member the host outlives the blocks, which are locals of the test bodies: they
    // are destroyed while its window and socket still exist.
    blocktest::TestHost host{200, 120};
};

TEST_F(BlockBaseTest, DefaultsOfAPlainBlock)
{
    CBlockBase block;
    EXPECT_EQ(block.m_nStockId, -1);
    EXPECT_EQ(block.m_nPageKind, 0);
    EXPECT_EQ(block.KeyDown(0x22), 0);
    EXPECT_EQ(block.OnKeyCode("05"), 0);
    EXPECT_EQ(block.MouseWheel(0, 120, CPoint()), 0);
    EXPECT_EQ(block.GetTipLines(1, 1, nullptr), 0);
    EXPECT_EQ(block.OnContextCommand(34002), 0);
    EXPECT_FALSE(block.CanAddToGroup()) << "the view answers the add-to-sector hot key with " << INDEX_NOT_ADDABLE_TEXT;
    EXPECT_EQ(block.GetHintText(), CString("股市有风险,投资需谨慎!"));
    block.SetStockId(600000);
    EXPECT_EQ(block.m_nStockId, 600000);
    int record[11];
    // Filled with 7 so that the zeros checked below must have been written by InitStockQuery: slot
    // 0 takes the stock id, slots 1 to 10 are cleared.
    for (int& v : record) v = 7;
    block.InitStockQuery(record);
    EXPECT_EQ(record[0], 600000);
    for (int i = 1; i < 11; ++i) EXPECT_EQ(record[i], 0);
}

TEST_F(BlockBaseTest, DrawFillsTheBackgroundOnlyWhenErasingOnScreen)
{
    CBlockBase block;
    block.SetRect(20, 10, 60, 40);
    EXPECT_EQ(block.m_rect, CRect(20, 10, 60, 40));
    CDC* pDC = host.GetDC();
    pDC->FillSolidRect(0, 0, 200, 120, RGB(255, 255, 255));
    // Each of the three draws that must leave (30,20) white has just one reason to do so (no
    // erase, printing, hidden). The flag is put back before the next, so one condition cannot mask
    // another.
    block.Draw(pDC, FALSE);
    EXPECT_EQ(host.Pixel(30, 20), RGB(255, 255, 255)) << "bErase FALSE leaves the pixels";
    pDC->m_bPrinting = TRUE;
    block.Draw(pDC, TRUE);
    EXPECT_EQ(host.Pixel(30, 20), RGB(255, 255, 255)) << "a printer context is not filled";
    pDC->m_bPrinting = FALSE;
    block.m_bHide = TRUE;
    block.Draw(pDC, TRUE);
    EXPECT_EQ(host.Pixel(30, 20), RGB(255, 255, 255)) << "a hidden block draws nothing";
    block.m_bHide = FALSE;
    block.Draw(pDC, TRUE);
    // Right and bottom are exclusive: the rectangle 20,10,60,40 covers x 20 to 59 and y 10 to 39,
    // so (59,39) is its last pixel and (60,39) is already outside.
    EXPECT_EQ(host.Pixel(20, 10), RGB(10, 20, 30));
    EXPECT_EQ(host.Pixel(59, 39), RGB(10, 20, 30));
    EXPECT_EQ(host.Pixel(60, 39), RGB(255, 255, 255));
    EXPECT_EQ(host.Pixel(19, 10), RGB(255, 255, 255));
    host.ReleaseDC(pDC);
}

TEST_F(BlockBaseTest, RequestStandsUnderItsSerialAndIsRebuiltAfterTheSocketDropsIt)
{
    CRequestBlock block;
    CQuoteSocket& socket = *host.m_pSocket;
    block.AddData();
    CSockData* pData = socket.GetSockData(block.m_dwDataID);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.wType, 11113);
    EXPECT_EQ(pData->m_header.dwSerial, block.m_dwDataID);
    EXPECT_EQ(socket.GetQueuedCount(), 1);

    // A reply lands in the record; Data takes it once.
    pData->OnReply(nullptr, 0);
    block.Data(TRUE);
    EXPECT_TRUE(block.m_bDataArrived);
    block.m_bDataArrived = FALSE;
    block.Data(TRUE);
    EXPECT_FALSE(block.m_bDataArrived) << "a record without the reply flag is left alone";

    // A reconnect deletes every record; AddData makes it again under the same serial.
    socket.DeleteAllSockData();
    block.AddData();
    // The pointer is fetched again because the record it pointed to was deleted with the others;
    // only the serial survives a reconnect.
    pData = socket.GetSockData(block.m_dwDataID);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_header.dwSerial, block.m_dwDataID);

    // The withdrawal: type and body length 0, queued; the last body stays.
    block.RemoveData();
    // The old pointer is still good here: a withdrawal changes the record in place and does not
    // delete it. The header's body length goes to 0 while m_nBodyLen keeps the 1 that AddData set.
    EXPECT_EQ(pData->m_header.wType, 0);
    EXPECT_EQ(pData->m_header.dwBodyLen, 0u);
    EXPECT_EQ(pData->m_nBodyLen, 1);
}

TEST_F(BlockBaseTest, ReplayTakesTheIntradaySetAndGoesBackToLiveData)
{
    CGoods* pGoods = testsupport::AddStock(600000, "浦发银行");
    ASSERT_NE(pGoods, nullptr);

    CRequestBlock block;
    block.SetStockId(600000);
    block.SetRect(0, 0, 50, 50);
    // AddData has not run, so no request stands under the serial: the RemoveData that BeginReplay
    // calls has to cope with a serial that has no record.
    block.BeginReplay();
    ASSERT_NE(block.m_pReplayData, nullptr);
    CHisDataSet* pFirst = block.m_pReplayData;
    EXPECT_EQ(block.m_nRemoves, 1) << "the live request is withdrawn while the replay runs";
    EXPECT_TRUE(block.m_bReplay);
    EXPECT_EQ(block.m_nReplayVersion, 1);
    EXPECT_EQ(block.m_nReplayIndex, 0);
    EXPECT_EQ(block.m_nReplayTime, 0);
    EXPECT_EQ(host.Pixel(10, 10), RGB(10, 20, 30)) << "the block draws itself when the replay starts";
    // Taken while one replay holds its set; the same size after the second start shows that
    // restarting does not pile up sets on the stock.
    const size_t nSets = pGoods->m_dataSets.size();

    // A second start gives the first set back before taking it again.
    block.BeginReplay();
    EXPECT_EQ(pGoods->m_dataSets.size(), nSets);
    EXPECT_NE(block.m_pReplayData, nullptr);
    (void)pFirst;

    block.EndReplay();
    EXPECT_FALSE(block.m_bReplay);
    EXPECT_EQ(block.m_pReplayData, nullptr);
    // EndReplay makes the only AddData call of this test, so the 1 also shows that neither start
    // of the replay sent the live request.
    EXPECT_EQ(block.m_nAdds, 1) << "the live request goes out again";
}

// A pane replaced while replaying (a tab or side panel chosen anew) gives
// the stock's set back as it goes: the last holder ends the subscription.
TEST_F(BlockBaseTest, ABlockDeletedWhileReplayingGivesItsSetBack)
{
    CGoods* pGoods = testsupport::AddStock(600000, "浦发银行");
    ASSERT_NE(pGoods, nullptr);
    auto count = [&] {
        return std::count_if(pGoods->m_dataSets.begin(), pGoods->m_dataSets.end(),
                             [](const CHisDataSet* p) { return p->m_nKind == DATASET_INTRADAY; });
    };
    CRequestBlock kept;
    kept.SetStockId(600000);
    kept.BeginReplay();
    {
        auto replaced = std::make_unique<CRequestBlock>();
        replaced->SetStockId(600000);
        replaced->BeginReplay();
        // Two blocks replaying one stock share a single set, counted by reference: 1 for kept, 2
        // with replaced, 1 again when the inner scope destroys replaced without EndReplay, and
        // gone from the stock after kept ends its replay.
        ASSERT_EQ(replaced->m_pReplayData, kept.m_pReplayData);
        EXPECT_EQ(kept.m_pReplayData->m_nRefCount, 2);
    }
    EXPECT_EQ(kept.m_pReplayData->m_nRefCount, 1);
    kept.EndReplay();
    EXPECT_EQ(count(), 0);
}

TEST_F(BlockBaseTest, ReplayOfAHiddenBlockOrAnUnknownStockSkipsWhatItCannotDo)
{
    CRequestBlock block;
    // No stock was added after SetUp reset the tables, so this id has no record to take a set
    // from.
    block.SetStockId(1234567);
    block.SetRect(0, 0, 50, 50);
    block.m_bHide = TRUE;
    CDC* pDC = host.GetDC();
    pDC->FillSolidRect(0, 0, 200, 120, RGB(255, 255, 255));
    host.ReleaseDC(pDC);
    block.BeginReplay();
    EXPECT_EQ(host.Pixel(10, 10), RGB(255, 255, 255)) << "a hidden block draws nothing, also here";
    EXPECT_EQ(block.m_pReplayData, nullptr);
    // The replay runs even without a set, so m_bReplay being TRUE does not promise that
    // m_pReplayData can be dereferenced.
    EXPECT_TRUE(block.m_bReplay);
    // An address that cannot be read: EndReplay has to clear the pointer without following it,
    // since no stock record is left to give the set back to.
    block.m_pReplayData = reinterpret_cast<CHisDataSet*>(0x1);  // stale, the stock is gone
    block.EndReplay();
    EXPECT_EQ(block.m_pReplayData, nullptr) << "cleared even without a stock record";
    EXPECT_EQ(block.m_nAdds, 1);
}

}  // namespace

namespace {

TEST(DrawOffScreen, DrawsInTheTargetsCoordinatesAndCopiesOnlyTheArea)
{
    blocktest::TestHost host{400, 200};
    CDC* pDC = host.GetDC();
    pDC->FillSolidRect(0, 0, 400, 200, RGB(0, 0, 255));
    // An area at the bottom right, as the ticker strip and the clock lie.
    const CRect rcArea(300, 150, 340, 180);
    CRect rcSeen;
    // The callback draws in the target's coordinates although it paints into a separate bitmap:
    // (305,155) lands at (305,155), not at an offset from the area's corner.
    DrawOffScreen(pDC, rcArea, [&](CDC* pMemDC) {
        pMemDC->GetClipBox(&rcSeen);
        pMemDC->FillSolidRect(305, 155, 10, 10, RGB(255, 0, 0));
        // The last two arguments are width and height, so this covers x 330 to 349 and y 170 to
        // 189. The area ends at (339,179): that pixel turns green, while (340,179) and (339,180)
        // stay blue.
        pMemDC->FillSolidRect(330, 170, 20, 20, RGB(0, 255, 0));  // runs past the area
        pMemDC->FillSolidRect(0, 0, 10, 10, RGB(0, 255, 0));      // far outside it
    });
    host.ReleaseDC(pDC);
    EXPECT_TRUE(rcSeen.PtInRect(CPoint(339, 179)) && rcSeen.PtInRect(CPoint(300, 150))) << "the area is drawable";
    EXPECT_EQ(host.Pixel(305, 155), RGB(255, 0, 0));
    EXPECT_EQ(host.Pixel(314, 164), RGB(255, 0, 0));
    // The target's blue is not carried into the bitmap, so whatever the callback leaves unpainted
    // inside the area comes out black; a callback has to paint its own background.
    EXPECT_EQ(host.Pixel(300, 150), RGB(0, 0, 0)) << "the area starts black";
    EXPECT_EQ(host.Pixel(339, 179), RGB(0, 255, 0));
    EXPECT_EQ(host.Pixel(340, 179), RGB(0, 0, 255)) << "nothing beyond the area is copied";
    EXPECT_EQ(host.Pixel(339, 180), RGB(0, 0, 255));
    EXPECT_EQ(host.Pixel(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(host.Pixel(299, 160), RGB(0, 0, 255));
}

}  // namespace
