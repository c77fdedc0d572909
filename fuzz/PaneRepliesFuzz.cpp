// What the panes do with the replies and day caches they decode: one pane of
// the Level-2 page (trade detail, big trades, price table and bars, order
// sizes, ranking, quote boards, order-book statistics, chip panels, the DDE
// list), of the tick pages (tick detail, in/out volumes, alerts), the quote
// list, the history price table or the news and F10 panes is made for a
// stock, reads the day caches the input wrote, takes a sequence of replies on
// its standing requests, paints after each and takes a few mouse steps and
// keys; with option bit 8 it then replays the day from a review file of two
// records made of the cache bytes (the second a minute later), stepping
// forward, back before the first record and to the close.
//
// Input: the pane (byte), an option byte, the size (two words), the day
// cache (a run, written to every cache file of the stock), then replies:
// a byte choosing the request record and a run of body.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "DataTreeFuzz.h"
#include "FuzzGui.h"
#include "SentRequest.h"
#include "blocks/HisPriceTableBlock.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/StockListBlock.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "data/StockGroupIo.h"
#include "data/MinuteDataSet.h"
#include "level2/BigTradeListBlock.h"
#include "level2/ChipBlocks.h"
#include "level2/DDEListBlock.h"
#include "level2/L2RankBlock.h"
#include "level2/OrderSizeBlock.h"
#include "level2/PKTJBlocks.h"
#include "level2/PriceTableBlock.h"
#include "level2/QuotePanelBlocks.h"
#include "level2/TradeDetailBlock.h"
#include "level2/tick/AlertBlocks.h"
#include "level2/tick/InOutVolBlock.h"
#include "level2/tick/SBarBlock2.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "news/F10BaseBlock.h"
#include "news/NewsTextBlock.h"
#include "news/NewsTitleBlock.h"
#include "news/StockNewsBlock.h"
#include "news/TxtBlock.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

constexpr int kMaxWidth = 1280;
constexpr int kMaxHeight = 800;

// The stocks the panes show, with the quote values a reply may have changed
// set back.
CGoods& Stock()
{
    fuzz::EnsureStock(1, "上证指数");
    fuzz::EnsureStock(1000001, "深发展A");
    CGoods* pStock = fuzz::EnsureStock(600000, "浦发银行");
    std::fill(std::begin(pStock->m_fValues), std::end(pStock->m_fValues), 0.0f);
    pStock->m_fValues[0] = 10.0f;
    pStock->m_fFloatShares = 1.0e6f;
    return *pStock;
}

// Statistics the order-book panes share with their page.
PKTJStatRecord g_tradeStats;
PKTJStatRecord g_orderStats;

using PaneMaker = std::function<std::unique_ptr<CBlockBase>()>;

// A user's sector of more stocks than one request holds, sorted by the last
// price: its order comes from the ranking's windows, whose replies the input
// gives as it gives the page's.
class CRankedSectorList : public CStockListBlock
{
public:
    void Init() override
    {
        CStockListBlock::Init();
        m_group.m_nTypeMask = 0;
        m_group.m_arCodes.clear();
        m_group.m_arStocks.clear();
        for (DWORD i = 0; i < 2500; ++i) m_group.m_arCodes.push_back((i % 2 ? 1000000 : 600000) + i / 2);
        for (DWORD dwCode : m_group.m_arCodes) m_group.m_arStocks.push_back(stockgroup::ResolveStock(static_cast<int>(dwCode)));
        m_group.m_nSortField = FIELD_LAST;
        m_group.m_nSortDir = -1;
    }
};

const std::vector<PaneMaker>& Panes()
{
    static const std::vector<PaneMaker> panes = {
        [] { return std::make_unique<CTradeDetailBlock>(); },
        [] { return std::make_unique<CBigTradeListBlock>(600000); },
        [] { return std::make_unique<CPriceTableBlock>(); },
        [] { return std::make_unique<CPriceBarBlock>(600000); },
        [] { return std::make_unique<COrderSizeBlock>(600000); },
        [] { return std::make_unique<CL2RankBlock>(); },
        [] { return std::make_unique<CQuote10Block>(); },
        [] { return std::make_unique<CQuote5Block>(); },
        [] { return std::make_unique<CPKTJBigBlock>(); },
        [] { return std::make_unique<CPKTJChartBlock>(&g_tradeStats, &g_orderStats); },
        [] { return std::make_unique<CPKTJTableBlock>(&g_tradeStats, &g_orderStats); },
        [] { return std::make_unique<CPKTJDistChart>(); },
        [] { return std::make_unique<CChipStatBlock>(); },
        [] { return std::make_unique<CCostDistBlock>(600000); },
        [] { return std::make_unique<CDDEListBlock>(); },
        [] { return std::make_unique<CSBarBlock2>(600000); },
        [] { return std::make_unique<CInOutVolBlock>(); },
        [] { return std::make_unique<CAnomalyBlock>(); },
        [] { return std::make_unique<CBigOrderAlertBlock>(); },
        [] { return std::make_unique<CQuoteListBlock>(); },
        [] { return std::make_unique<CHisPriceTableBlock>(); },
        [] { return std::make_unique<CF10BaseBlock>(); },
        [] { return std::make_unique<CNewsTitleBlock>(); },
        [] { return std::make_unique<CNewsTextBlock>(); },
        [] { return std::make_unique<CStockNewsBlock>(); },
        [] { return std::make_unique<CTxtBlock>(); },
        [] { return std::make_unique<CRankedSectorList>(); },
    };
    return panes;
}

// The same cache image in each day-cache file of the stock: each pane reads
// the one it keeps.
void WriteCaches(const CGoods& stock, const std::string& bytes)
{
    if (bytes.empty()) return;
    for (const CString& path : {stock.GetBgFilePath(), stock.GetPvFilePath(), stock.GetBsFilePath(),
                                stock.GetBs2FilePath(), stock.GetTranExpFilePath(), stock.GetMinuteFilePath(),
                                stock.GetBigBillFilePath()}) {
        if (path.IsEmpty()) continue;
        const std::filesystem::path real(ToRealPath(path));
        std::error_code ec;
        std::filesystem::create_directories(real.parent_path(), ec);
        std::ofstream(real, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

// The stock's review file: two records of the cache bytes, the second a
// minute after the first; returns the first record's time.
int WriteReviewFile(const CGoods& stock, const std::string& bytes)
{
    std::string rec = bytes.substr(0, std::min(bytes.size(), size_t(REVIEW_RECORD_SIZE)));
    rec.resize(REVIEW_RECORD_SIZE, '\0');
    uint32_t nTime = 0;
    std::memcpy(&nTime, rec.data() + 4, 4);
    std::string second = rec;
    const uint32_t nNext = nTime + 100;
    std::memcpy(second.data() + 4, &nNext, 4);
    const std::filesystem::path real(ToRealPath(stock.GetReviewFilePath()));
    std::error_code ec;
    std::filesystem::create_directories(real.parent_path(), ec);
    std::ofstream(real, std::ios::binary | std::ios::trunc) << rec << second;
    return static_cast<int>(nTime);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::InitGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const size_t nPane = in.Byte() % Panes().size();
    const BYTE byOption = in.Byte();
    const int cx = 120 + in.Word() % (kMaxWidth - 119);
    const int cy = 80 + in.Word() % (kMaxHeight - 79);
    const std::string cache = in.Run(4096);

    fuzz::Scratch::Get().Reset();
    blocktest::TestHost& host = fuzz::GuiHost(kMaxWidth, kMaxHeight);
    GetDataTables().m_nTradeDate = 20240103;
    CGoods& stock = Stock();
    g_tradeStats = PKTJStatRecord();
    g_orderStats = PKTJStatRecord();
    WriteCaches(stock, cache);

    {
        std::unique_ptr<CBlockBase> pPane = Panes()[nPane]();
        pPane->SetStockId(byOption & 1 ? 1000001 : 600000);
        pPane->Init();
        pPane->SetRect(0, 0, cx, cy);
        // A list taken back from the back history looks for the stock it
        // was left on among the rows a connected server sends.
        auto* pList = dynamic_cast<CQuoteListBlock*>(pPane.get());
        const BOOL bFollow = pList && (byOption & 8);
        if (dynamic_cast<CRankedSectorList*>(pPane.get())) host.m_pSocket->m_bConnected = TRUE;
        if (bFollow) {
            host.m_pSocket->m_bConnected = TRUE;
            pList->FollowStock(byOption & 1 ? 1000001 : 600000);
        }
        pPane->AddData();
        fuzz::PaintBlock(*pPane);
        // Replies on the records the pane stands on, in the order the input
        // gives, each followed by the pane's turn and a paint.
        CQuoteSocket& socket = *host.m_pSocket;
        for (int nReplies = 0; in.Left() > 0 && nReplies < 16; ++nReplies) {
            const BYTE byPick = in.Byte();
            const std::string body = in.Run(8192 - 50);
            if (socket.GetRecordCount() == 0) break;
            CSockData* pData = socket.m_sockDatas[byPick % socket.m_sockDatas.size()];
            // A reply answers what went out: a request still queued goes out
            // first, as the socket sends it.
            testsupport::SendQueuedRequest(socket, pData->m_header.dwSerial);
            pData->OnReply(fuzz::BodyOf(body), static_cast<short>(body.size()));
            // A list takes a whole page on its request whole or drops it
            // whole; with one request out it is that request's, whatever the
            // head's first 13 bytes hold.
            const BOOL bPage = pList && !g_bNewsPopupOpen && pData->m_header.dwSerial == pList->m_dwDataID &&
                              body.size() >= 18 && body[15] == 0;
            const BOOL bOnlyRequest = bPage && pList->m_pagesAsked.size() == 1 &&
                                      pList->m_pagesAsked.back().nSeq == pData->m_nAsked;
            if (bPage) pList->m_nPageRecords = -1;
            pPane->Data(byPick & 0x80 ? FALSE : TRUE);
            if (bPage) {
                const int nCount = static_cast<BYTE>(body[16]) << 8 | static_cast<BYTE>(body[17]);
                const BOOL bTaken = pList->m_nPageRecords == std::min(nCount, QUOTE_PAGE_ROWS);
                fuzz::FuzzCheck(bTaken || (!bOnlyRequest && pList->m_nPageRecords == -1), "a list takes a whole page");
            }
            // A paint after the replies the input marks (a whole paint under
            // the sanitizers costs more than the replies).
            if (byPick & 0x40) fuzz::PaintBlock(*pPane);
        }
        const CPoint pts[] = {{cx / 2, cy / 2}, {5, 5}, {cx - 3, cy - 3}, {cx / 3, cy * 2 / 3}};
        for (const CPoint& pt : pts) {
            pPane->MouseMove(pt);
            std::vector<CString> lines;
            (void)pPane->GetTipLines(pt.x, pt.y, &lines);
        }
        pPane->KeyDown(byOption & 2 ? VK_DOWN : VK_UP);
        pPane->KeyDown(byOption & 4 ? VK_NEXT : VK_PRIOR);
        pPane->OnTimer();
        fuzz::PaintBlock(*pPane);
        if (byOption & 8) {
            const long nFirst = WriteReviewFile(stock, cache);
            pPane->BeginReplay();
            for (long t : {93000L, nFirst, nFirst + 30, nFirst + 100, 92959L, 150000L}) pPane->ReplayTo(t);
            fuzz::PaintBlock(*pPane);
            pPane->EndReplay();
        }
        pPane->RemoveData();
        host.m_pSocket->m_bConnected = FALSE;
    }
    // Records the pane left behind do not reach the next input.
    host.m_pSocket->DeleteAllSockData();
    return 0;
}
