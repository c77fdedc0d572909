// The received byte stream of the quote connection, cut into reads at points
// the input chooses: the connection's framing over the frame codec, the
// client's dispatch (login reply, server time, stock push, data replies to
// their records, the receive ring), every typed-body decoder and import-file
// splitter on each whole message, and the download steps and the sector
// update's reassembly over the messages the client routes to them.
#include <QCoreApplication>

#include <memory>

#include "FuzzTarget.h"
#include "net/AppSession.h"
#include "data/DataTables.h"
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

// Whether an input handed the client a message that changes the stock
// tables beyond their dates (a stock push, a step's reply, a sector-update
// chunk). Only then are they rebuilt, at the end of that input, so that
// what the input made is freed within it (libFuzzer runs its leak check
// after every input that allocated more than it freed). The session, the
// server clock, the trading dates and the application folder are set back
// for every input, which costs next to nothing.
bool g_bTablesTouched = false;

bool TouchesTables(const ReqHeader& header)
{
    return header.wType == MSG_STOCK_PUSH || header.wType == MSG_GROUP_UPDATE_REPLY || IsJobReply(header.wType);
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
    if (TouchesTables(header)) g_bTablesTouched = true;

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
    if (!g_pReceivers) return;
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

class CFuzzQuoteSocket : public CQuoteServerSocket
{
public:
    using CQuoteSocket::FeedReceived;

    void OnPacket() override
    {
        // Called as the drain timer too, with no message in front.
        if (m_nMsgLen > 0 && m_nRecvLen >= m_nMsgLen) DecodeEveryWay(m_pRecvBuf, m_nMsgLen);
        CQuoteServerSocket::OnPacket();
    }

protected:
    void OnRawPacket(const BYTE* pMessage, int nLength) override
    {
        DecodeEveryWay(pMessage, nLength);
        CQuoteServerSocket::OnRawPacket(pMessage, nLength);
    }
};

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
    // A box would wait for a person: every one gets its default answer.
    SetMessageBoxHook([](const CString&, const CString&, UINT type) { return GetDefaultMessageBoxAnswer(type); });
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

    fuzz::Scratch::Get().Reset();
    net_testing::ResetSession();
    // What the login and the server time change in the tables and the clock.
    CDataTables& tables = GetDataTables();
    tables.m_nTradeDate = 0;
    tables.m_nStartTradeDate = 0;
    tables.m_bStartDateSet = FALSE;
    g_nServerDate = 0;
    g_nServerTime = 0;
    GetAppSession().m_bDrawBuffer = (byOptions & 1) ? TRUE : FALSE;
    static std::unique_ptr<Receivers> pReceivers = std::make_unique<Receivers>();
    g_pReceivers = pReceivers.get();
    auto pSocket = std::make_unique<CFuzzQuoteSocket>();
    CFuzzQuoteSocket& socket = *pSocket;
    socket.m_bUseRing = (byOptions & 2) ? 1 : 0;
    // Standing records for the fixed serials and a few data serials, so that
    // data replies and ring messages reach a record.
    for (DWORD serial : {SERIAL_LOGIN, SERIAL_SERVER_TIME, DWORD(2), DWORD(3), SERIAL_TEST, DWORD(300)}) {
        auto* pData = new CSockData;
        pData->m_header.dwSerial = serial;
        socket.AddSockData(pData);
    }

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
    // The connection goes with this input: the socket's notifier is deleted
    // later, and the events the connection posted are left to no loop.
    pSocket.reset();
    g_pReceivers = nullptr;
    // What the receivers took from this input goes with it, and the next
    // input finds them as made (made here, so that this input's allocations
    // and frees still balance for the leak check).
    if (g_bReceiversTouched) {
        pReceivers.reset();
        pReceivers = std::make_unique<Receivers>();
        g_bReceiversTouched = false;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
    if (g_bTablesTouched) {
        // Made again over an empty folder, as at the start: emptied now (the
        // next input's emptying finds nothing to do), the folder's listing
        // is kept and the lookups of the rebuild cost no listing each.
        fuzz::Scratch::Get().Reset();
        data_testing::ResetTables();
        g_bTablesTouched = false;
    }
    return 0;
}
