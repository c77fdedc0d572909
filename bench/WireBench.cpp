// The receive side of the quote connection: frame decoding, dispatch by
// serial of stock pushes and data replies, and the receive ring.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "net/DownloadPackageJob.h"
#include "net/FrameCodec.h"
#include "net/GroupUpdateManager.h"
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

// A request record made and dropped, as every standing request and download
// step makes one.
void BM_RequestRecordMake(benchmark::State& state)
{
    for (auto _ : state) {
        auto pData = std::make_unique<CSockData>();
        benchmark::DoNotOptimize(pData->m_pBody[0]);
    }
}
BENCHMARK(BM_RequestRecordMake);

void PutLe32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// A sector-update chunk announcing the largest package with 1 KB of it, then
// one that does not fit: what a hostile or broken server costs the client.
void BM_SectorUpdateAnnouncedLarge(benchmark::State& state)
{
    auto chunk = [](int32_t nChunk, int32_t nBytes) {
        std::vector<BYTE> body;
        for (uint32_t v : {1u, 0u, MAX_GROUP_PACKAGE, 4u, static_cast<uint32_t>(nChunk), static_cast<uint32_t>(nBytes)})
            PutLe32(body, v);
        body.resize(body.size() + 1024, 0x5A);
        return Frame(GROUP_UPDATE_SERIAL, 11260, body);
    };
    const std::vector<BYTE> first = chunk(1, 1024), bad = chunk(9, 1024);
    CGroupUpdateManager manager;
    for (auto _ : state) {
        manager.InRecvGroupUpdateTimeData(first.data(), static_cast<int>(first.size()));
        manager.InRecvGroupUpdateTimeData(bad.data(), static_cast<int>(bad.size()));
    }
}
BENCHMARK(BM_SectorUpdateAnnouncedLarge);

// A package reply announcing the largest package with 1 KB of it.
void BM_PackageAnnouncedLarge(benchmark::State& state)
{
    std::vector<BYTE> body(56 + 1024, 0x5A);
    std::fill(body.begin(), body.begin() + 56, BYTE(0));
    std::fill(body.begin() + 4, body.begin() + 44, BYTE(' '));
    const DWORD values[3] = {static_cast<DWORD>(PACKAGE_SIZE_MAX), 0, 1024};
    for (int i = 0; i < 3; ++i) PutNetField(body.data() + 44 + 4 * i, &values[i], 4);
    for (auto _ : state) {
        CPackageJob job;
        job.OnReply(body.data(), static_cast<short>(body.size()));
        benchmark::DoNotOptimize(job.m_nReceived);
    }
}
BENCHMARK(BM_PackageAnnouncedLarge);

}  // namespace
