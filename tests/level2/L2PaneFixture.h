// The fixture of the pane tests: a fresh application folder, the test host
// with its unconnected quote socket, the colour scheme, the trading date
// 2024-01-03 and the stocks 600000 "浦发银行" and 1000001 "深发展A".
#pragma once

#include <vector>

#include "AppFolderFixture.h"
#include "BlockTestHost.h"
#include "StockTestSupport.h"
#include "blocks/BlockBase.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"

namespace l2test {

class PaneTest : public AppFolderTest
{
protected:
    // The host's image: as large as the panes drawn need.
    explicit PaneTest(int cx = 1280, int cy = 800) : host(cx, cy) {}
    void SetUp() override
    {
        AppFolderTest::SetUp();
        blocktest::EnsureApp();
        data_testing::ResetTables();
        DefaultColorScheme(g_colorTable);
        GetDataTables().m_nTradeDate = 20240103;
        pGoods = testsupport::AddStock(600000, "浦发银行");
        testsupport::AddStock(1000001, "深发展A");
    }
    // Hands the body to the record of the serial as its reply, then Data.
    void Deliver(CBlockBase& block, DWORD dwSerial, const std::vector<BYTE>& body)
    {
        CSockData* p = host.m_pSocket->GetSockData(dwSerial);
        ASSERT_NE(p, nullptr);
        p->OnReply(body.data(), static_cast<short>(body.size()));
        block.Data(TRUE);
    }
    // Draws the block whole on the host's device context.
    void Paint(CBlockBase& block)
    {
        CDC* pDC = host.GetDC();
        block.Draw(pDC, TRUE);
        host.ReleaseDC(pDC);
    }
    // The request body queued under the serial.
    std::vector<BYTE> Body(DWORD dwSerial)
    {
        CSockData* p = host.m_pSocket->GetSockData(dwSerial);
        return p ? std::vector<BYTE>(p->m_pBody, p->m_pBody + p->m_nBodyLen) : std::vector<BYTE>();
    }

    blocktest::TestHost host;
    CGoods* pGoods = nullptr;
};

}  // namespace l2test
