// The received byte stream of the quote connection, cut into reads at points
// the input chooses: the connection's framing over the frame codec, the
// client's dispatch (login reply, server time, stock push, data replies to
// their records, the receive ring), every typed-body decoder and import-file
// splitter on each whole message, and the download steps and the sector
// update's reassembly over the messages the client routes to them.
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/TradingCalendar.h"
#include "net/DbImportRecords.h"
#include "net/DownloadExRightJob.h"
#include "net/DownloadJob.h"
#include "net/DownloadPackageJob.h"
#include "net/FrameCodec.h"
#include "net/GroupUpdateManager.h"
#include "net/MessageBodies.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"
#include "platform/MessageBox.h"

namespace {

// What the client keeps across the messages of one connection: the running
// download step (each kind of step, since the stream decides which replies
// come) and the sector-update reassembly. Each gets the messages the client
// routes to it, so chunks and continued replies build on each other.
struct Receivers
{
    CStockCodeJob codes;
    CPackageJob package;
    CExRightJob exrights;
    CGroupUpdateManager group;
};
Receivers* g_pReceivers = nullptr;
// Whether the input handed the receivers a message; only then are they made
// anew for the next input (one untouched is as it was made).
bool g_bReceiversTouched = false;

// The stock tables are rebuilt (as over an empty folder) at the end of an
// input that changed them, so that what the input made is freed within it
// (libFuzzer runs its leak check after every input that allocated more than
// it freed) and the next input starts from the same tables. A rebuild costs
// a file lookup per record; an input that changed nothing keeps them. The
// session, the server clock, the trading dates and the application folder
// are set back for every input, which costs next to nothing.
//
// A stock push changes the tables when its stock is in them; a download
// step's reply and a sector-update chunk may (a stock code list adds and
// renames records, the ex-rights step replaces its table, a whole sector
// update loads the stock list again), which is told afterwards from the
// records and the ex-rights the tables hold.
bool g_bTablesChanged = false;
bool g_bTablesMayHaveChanged = false;

struct TableRow
{
    const CGoods* pGoods;
    int nFullCode;
    CString strName;
    int nTypeMask;
};
// The tables as last made.
std::vector<TableRow> g_madeStocks;
int g_nMadeExRights = 0;

void NoteTablesAsMade()
{
    const CDataTables& tables = GetDataTables();
    std::vector<TableRow> rows;
    for (const CGoods* pGoods : tables.GetStocks())
        rows.push_back({pGoods, pGoods->GetFullCode(), pGoods->GetName(), pGoods->m_nTypeMask});
    g_madeStocks.swap(rows);
    g_nMadeExRights = tables.GetExRightCount();
}

bool TablesAsMade()
{
    const CDataTables& tables = GetDataTables();
    if (tables.GetExRightCount() != g_nMadeExRights) return false;
    const std::vector<CGoods*> stocks = tables.GetStocks();
    if (stocks.size() != g_madeStocks.size()) return false;
    for (size_t i = 0; i < stocks.size(); ++i) {
        const TableRow& row = g_madeStocks[i];
        if (stocks[i] != row.pGoods || stocks[i]->GetFullCode() != row.nFullCode ||
            stocks[i]->GetName() != row.strName || stocks[i]->m_nTypeMask != row.nTypeMask)
            return false;
    }
    return true;
}

void NoteTablesTouched(const ReqHeader& header, std::span<const BYTE> body)
{
    if (header.wType == MSG_STOCK_PUSH) {
        StockPush push;
        if (DecodeStockPush(body, push) && GetDataTables().FindStock(push.nFullCode)) g_bTablesChanged = true;
    }
    if (header.wType == MSG_GROUP_UPDATE_REPLY || IsJobReply(header.wType)) g_bTablesMayHaveChanged = true;
}

// Every decoder the client has for a message's body, whatever its type:
// the stream decides which bytes each of them sees.
void DecodeEveryWay(const BYTE* pMessage, int nLength)
{
    fuzz::FuzzCheck(nLength >= REQ_HEADER_SIZE, "a message holds its header");
    ReqHeader header;
    ParseReqHeader(header, pMessage);
    const std::span<const BYTE> body(pMessage + REQ_HEADER_SIZE, static_cast<size_t>(nLength - REQ_HEADER_SIZE));
    fuzz::FuzzCheck(body.size() == header.dwBodyLen, "the message is as long as its header says");
    // Before the client handles it (this runs first).
    NoteTablesTouched(header, body);

    AuthReply auth;
    DecodeAuthReply(header.byFlags, body, auth);
    LoginRequest login;
    DecodeLoginRequest(body, login);
    LoginReply reply;
    DecodeLoginReply(header.byFlags, body, reply);
    ServerTimeReply time;
    DecodeServerTimeReply(body, time);
    StockPush push;
    if (DecodeStockPush(body, push) && push.pRecord)
        fuzz::FuzzCheck(push.pRecord + PUSH_RECORD_SIZE <= body.data() + body.size(), "the pushed record is inside");
    for (DbImportKind kind : {IMPORT_HOLDER, IMPORT_STOCK_CODE, IMPORT_MAIN_FORCE}) {
        DbImportFile file;
        SplitImportFile(kind, std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), file);
    }

    // The stateful receivers take what the client hands them: step replies
    // go to the running step, sector-update chunks to the reassembly.
    const BYTE* pBody = body.data();
    const short nBody = static_cast<short>(body.size());
    if (IsJobReply(header.wType)) {
        g_bReceiversTouched = true;
        g_pReceivers->codes.OnReply(pBody, nBody);
        g_pReceivers->package.OnReply(pBody, nBody);
        g_pReceivers->exrights.OnReply(pBody, nBody);
    }
    if (header.wType == MSG_GROUP_UPDATE_REPLY && header.dwSerial == SERIAL_GROUP_UPDATE) {
        g_bReceiversTouched = true;
        g_pReceivers->group.InRecvGroupUpdateTimeData(pMessage, nLength);
    }
}

// The serials of the standing records: the fixed serials and a few data
// serials, so that data replies and ring messages reach a record.
constexpr DWORD kStandingSerials[] = {SERIAL_LOGIN, SERIAL_SERVER_TIME, 2, 3, SERIAL_TEST, 300};
constexpr size_t kStandingCount = std::size(kStandingSerials);

// The ring's clock stands still: a parked block is never old enough to go
// within an input, as within the first second of a real connection, and an
// input runs the same however long it takes.
LONG RingClock()
{
    return 1;
}

// The quote connection. One lives for the whole run and is set back to the
// state of a new connection after each input: a new one per input would cost
// its buffers, records and ring afresh (under AddressSanitizer each freed
// block waits in quarantine and each new one is memory never touched), which
// was most of an input's time. What the input made goes within the input,
// so libFuzzer's count of allocations against frees stays even.
class CFuzzQuoteSocket : public CQuoteServerSocket
{
public:
    using CQuoteSocket::FeedReceived;

    CFuzzQuoteSocket()
    {
        m_ring.SetClock(&RingClock);
        SetBack();
    }

    void OnPacket() override
    {
        // Called as the drain timer too, with no message in front.
        if (m_nMsgLen > 0 && m_nRecvLen >= m_nMsgLen) DecodeEveryWay(m_pRecvBuf, m_nMsgLen);
        CQuoteServerSocket::OnPacket();
    }

    // Back to a connection as made, holding the standing records, whatever
    // the stream did: the framing, counters and login state, the ring, the
    // send queue and the records (a record the stream left untouched stays).
    void SetBack()
    {
        ResetFraming();
        m_nRecvMsgs = 0;
        m_nRecvBytes = 0;
        m_nSendMsgs = 0;
        m_nSendBytes = 0;
        m_nIdleTicks = 0;
        m_bConnected = FALSE;
        m_bConnecting = FALSE;
        m_bWanted = FALSE;
        m_nProxyState = 0;
        m_nProxySent = -1;
        m_bNoReconnect = FALSE;
        std::string().swap(m_strLoginReply.str());
        std::vector<DWORD>().swap(m_sendQueue);
        // A ring that took a message is made anew, its parked blocks with it.
        if (m_ring.m_dWrites != -1.0 || m_ring.GetParkedCount() > 0) {
            m_ring.~L2DecodeData();
            new (&m_ring) L2DecodeData();
            m_ring.SetClock(&RingClock);
        }
        SetBackRecords();
    }

protected:
    void OnRawPacket(const BYTE* pMessage, int nLength) override
    {
        DecodeEveryWay(pMessage, nLength);
        CQuoteServerSocket::OnRawPacket(pMessage, nLength);
    }

private:
    // A record as a new one of its serial: same header, no reply, no body.
    static bool AsMade(const CSockData& data, DWORD dwSerial)
    {
        BYTE held[REQ_HEADER_SIZE], made[REQ_HEADER_SIZE];
        BuildReqHeader(held, data.m_header);
        BuildReqHeader(made, MakeReqHeader(dwSerial, 0));
        return std::memcmp(held, made, sizeof(held)) == 0 && !data.m_bReply && data.m_nReplyLen == 0 &&
               data.m_nBodyLen == 0 && data.m_values.empty();
    }

    // Keeps each standing record the stream left as made; every other
    // record goes, and a new one stands in for each that went or changed.
    void SetBackRecords()
    {
        std::array<CSockData*, kStandingCount> kept{};
        for (CSockData* pData : m_sockDatas) {
            const DWORD* pSerial = std::find(std::begin(kStandingSerials), std::end(kStandingSerials),
                                             pData->m_header.dwSerial);
            const size_t i = static_cast<size_t>(pSerial - std::begin(kStandingSerials));
            if (i < kStandingCount && !kept[i] && AsMade(*pData, kStandingSerials[i])) {
                kept[i] = pData;
            } else {
                delete pData;
            }
        }
        m_sockDatas.clear();
        for (size_t i = 0; i < kStandingCount; ++i) {
            if (!kept[i]) {
                kept[i] = new CSockData;
                kept[i]->m_header.dwSerial = kStandingSerials[i];
            }
            m_sockDatas.push_back(kept[i]);
        }
    }
};

CFuzzQuoteSocket* g_pSocket = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int nArgs = 1;
    static char name[] = "fuzz";
    static char* args[] = {name, nullptr};
    new QCoreApplication(nArgs, args);
    // The tables every input starts from are those of an empty folder.
    fuzz::Scratch::Get().Reset();
    data_testing::ResetTables();
    NoteTablesAsMade();
    net_testing::ResetSession();
    // A box would wait for a person: every one gets its default answer.
    SetMessageBoxHook([](const CString&, const CString&, UINT type) { return GetDefaultMessageBoxAnswer(type); });
    g_pReceivers = new Receivers;
    g_pSocket = new CFuzzQuoteSocket;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const BYTE byOptions = in.Byte();
    // Where the reads end: up to 8 read lengths, used in turn.
    int cuts[8];
    const int nCuts = in.Byte() % 9;
    for (int i = 0; i < nCuts; ++i) cuts[i] = 1 + in.Word() % 9000;
    const std::string stream = in.Rest();

    // The session, the server clock and what the login and the server time
    // change in the tables were set back after the last input (or are as
    // made); the folder is emptied when that input put something in it.
    fuzz::Scratch::Get().Reset();
    GetAppSession().m_bDrawBuffer = (byOptions & 1) ? TRUE : FALSE;
    CFuzzQuoteSocket& socket = *g_pSocket;
    socket.m_bUseRing = (byOptions & 2) ? 1 : 0;

    const BYTE* p = reinterpret_cast<const BYTE*>(stream.data());
    size_t nLeft = stream.size();
    for (int i = 0; nLeft > 0; ++i) {
        const size_t n = nCuts ? std::min<size_t>(nLeft, static_cast<size_t>(cuts[i % nCuts])) : nLeft;
        socket.FeedReceived(p, static_cast<int>(n));
        p += n;
        nLeft -= n;
    }
    // The drain timer's turn: whatever the ring holds reaches its records.
    if (GetAppSession().m_bDrawBuffer) socket.OnPacket();

    // The clock the stream left is read as the screens read it; only a date
    // of the calendar is taken as the server's.
    fuzz::FuzzCheck(g_nServerDate == 0 || IsCalendarDate(g_nServerDate), "the server's date is a date");
    const int nLastWhole = GetDataTables().GetLastWholeDay();
    fuzz::FuzzCheck(nLastWhole == 0 || IsCalendarDate(nLastWhole), "the last whole day is a date");

    // The pure codec over the same stream: a frame is never longer than the
    // bytes it was decoded from.
    std::span<const BYTE> rest(reinterpret_cast<const BYTE*>(stream.data()), stream.size());
    while (!rest.empty()) {
        const FrameResult frame = DecodeFrame(rest);
        if (frame.status != FrameStatus::Frame) break;
        fuzz::FuzzCheck(frame.nLength >= REQ_HEADER_SIZE && static_cast<size_t>(frame.nLength) <= rest.size(),
                        "a frame lies within the stream");
        rest = rest.subspan(static_cast<size_t>(frame.nLength));
    }

    // Everything the input changed is set back now, so that what it made is
    // freed within it (libFuzzer runs its leak check after every input that
    // allocated more than it freed) and the next input starts as this one did.
    socket.SetBack();
    if (g_bReceiversTouched) {
        // An untouched set is as it was made.
        delete g_pReceivers;
        g_pReceivers = new Receivers;
        g_bReceiversTouched = false;
    }
    net_testing::ResetSession();
    CDataTables& tables = GetDataTables();
    tables.m_nTradeDate = 0;
    tables.m_nStartTradeDate = 0;
    tables.m_bStartDateSet = FALSE;
    tables.SetServerClock(0, 0);
    g_nServerDate = 0;
    g_nServerTime = 0;
    // Nothing here posts events or defers deletes; should a change make
    // something do so, it goes with the input rather than pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
    if (g_bTablesChanged || (g_bTablesMayHaveChanged && !TablesAsMade())) {
        // Made again over an empty folder, as at the start: emptied now (the
        // next input's emptying finds nothing to do), the folder's listing
        // is kept and the lookups of the rebuild cost no listing each.
        fuzz::Scratch::Get().Reset();
        data_testing::ResetTables();
        NoteTablesAsMade();
    }
    g_bTablesChanged = false;
    g_bTablesMayHaveChanged = false;
    return 0;
}
