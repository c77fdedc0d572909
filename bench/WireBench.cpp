// The receive side of the quote connection: frame decoding, dispatch by
// serial of stock pushes and data replies, and the receive ring.
#include <benchmark/benchmark.h>

#include <span>
#include <vector>

#include "net/FrameCodec.h"
#include "net/L2DecodeData.h"
#include "net/MessageBodies.h"
#include "net/QuoteServerSocket.h"
#include "net/SockData.h"

namespace {

std::vector<BYTE> Frame(DWORD serial, WORD type, const std::vector<BYTE>& body)
{
    return BuildMessage(MakeReqHeader(serial, type), body);
}

// A stream of stock pushes, each a header, code, time and one 4084-byte record.
std::vector<BYTE> PushStream(int count)
{
    std::vector<BYTE> record(PUSH_RECORD_SIZE, 0x5A);
    std::vector<BYTE> stream;
    for (int i = 0; i < count; ++i) {
        auto f = Frame(0, MSG_STOCK_PUSH, EncodeStockPush(1000000 + i, 100000 + i, record));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    return stream;
}

void BM_FrameDecode(benchmark::State& state)
{
    const int count = 1000;
    std::vector<BYTE> stream = PushStream(count);
    for (auto _ : state) {
        size_t at = 0;
        int frames = 0;
        while (at < stream.size()) {
            FrameResult r = DecodeFrame(std::span<const BYTE>(stream).subspan(at));
            if (r.status != FrameStatus::Frame) break;
            at += static_cast<size_t>(r.nLength);
            ++frames;
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_FrameDecode);

// The quote-server socket fed as its reads would feed it, in 1024-byte reads.
class FedSocket : public CQuoteServerSocket
{
public:
    void Feed(const std::vector<BYTE>& stream)
    {
        for (size_t at = 0; at < stream.size(); at += 1024)
            FeedReceived(stream.data() + at, static_cast<int>(std::min<size_t>(1024, stream.size() - at)));
    }
};

void BM_PushDispatch(benchmark::State& state)
{
    const int count = 1000;
    std::vector<BYTE> stream = PushStream(count);
    FedSocket sock;
    for (auto _ : state) sock.Feed(stream);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_PushDispatch);

// Data replies routed to their records among 300 standing requests.
void BM_ReplyDispatchBySerial(benchmark::State& state)
{
    const int records = 300;
    const int count = 3000;
    FedSocket sock;
    for (int i = 0; i < records; ++i) {
        auto* d = new CSockData;
        d->m_header.dwSerial = static_cast<DWORD>(101 + i);
        sock.AddSockData(d);
    }
    std::vector<BYTE> body(static_cast<size_t>(state.range(0)), 0x33);
    std::vector<BYTE> stream;
    for (int i = 0; i < count; ++i) {
        auto f = Frame(static_cast<DWORD>(101 + (i * 7) % records), 11011, body);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    for (auto _ : state) sock.Feed(stream);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_ReplyDispatchBySerial)->Arg(64)->Arg(1024)->Arg(8000);

LONG g_benchClock = 0;
LONG BenchClock()
{
    return g_benchClock;
}

// The ring filled to its threshold and drained, as the view's timer drains it.
// Arg 1 lets two seconds pass per round, so the parked blocks of the round
// before are freed (the steady state); 0 keeps them all within one second
// (a burst).
void BM_RingFillDrain(benchmark::State& state)
{
    L2DecodeData ring;
    const bool bSteady = state.range(1) != 0;
    if (bSteady) ring.SetClock(&BenchClock);
    const int fill = L2_RING_FULL;
    std::vector<BYTE> message = Frame(200, 11011, std::vector<BYTE>(static_cast<size_t>(state.range(0)), 0x44));
    for (auto _ : state) {
        g_benchClock += 2;
        for (int i = 0; i < fill; ++i) ring.Push(message.data(), static_cast<int>(message.size()));
        int n = ring.GetCount();
        for (int i = 0; i < n; ++i) {
            int slot = ring.NextRead();
            benchmark::DoNotOptimize(ring.GetSlotData(slot)[0]);
            ring.ReleaseRead();
        }
    }
    state.SetItemsProcessed(state.iterations() * fill);
    state.SetBytesProcessed(state.iterations() * fill * static_cast<int64_t>(message.size()));
}
BENCHMARK(BM_RingFillDrain)->Args({200, 1})->Args({4092, 1})->Args({4092, 0});

}  // namespace
