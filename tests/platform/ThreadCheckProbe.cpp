// What the thread build's suppressions (scripts/tsan-suppressions.txt) let
// through; ctest runs both modes in that build:
//   handovers  what the program hands between threads through Qt and through
//              its own locks (posted messages with the data they carry, a
//              Qt thread's finished signal, images Qt converts and scales on
//              its pooled threads): nothing of ours races, so nothing may be
//              reported.
//   own-race   a worker hands the program's buffer to Qt, which copies it,
//              while the UI thread still fills it: a real race, which must be
//              reported though Qt's code makes one of the two accesses.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/Message.h"

namespace {

char g_szReply[4096];

// The UI thread fills the reply as it arrives.
__attribute__((noinline)) void FillReply(char c)
{
    for (char& ch : g_szReply) ch = c;
}

// A worker keeps a copy of the reply in Qt's own container.
__attribute__((noinline)) qsizetype CopyReplyIntoQt()
{
    const QByteArray copy(g_szReply, sizeof g_szReply);
    return copy.count('x');
}

int OwnRace()
{
    // Nothing orders the worker's copy after the fill: whichever runs first,
    // the two touch the same bytes unordered.
    std::atomic<qsizetype> nCopied{0};
    std::thread worker([&] { nCopied = CopyReplyIntoQt(); });
    FillReply('x');
    worker.join();
    std::printf("copied %lld\n", static_cast<long long>(nCopied.load()));
    return 0;
}

constexpr UINT WM_PROBE_RECORD = WM_USER + 7;

struct Record
{
    int nThread;
    int nSerial;
    char szText[64];
};

// Takes the records the workers post; each record's memory passes with it.
class RecordSink : public CMessageTarget
{
public:
    int m_nReceived = 0;
    long long m_nSum = 0;

protected:
    LRESULT OnMessage(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message != WM_PROBE_RECORD) return 0;
        auto* pRecord = reinterpret_cast<Record*>(lParam);
        m_nSum += pRecord->nSerial + static_cast<long long>(std::strlen(pRecord->szText));
        delete pRecord;
        ++m_nReceived;
        return 0;
    }
};

int Handovers()
{
    // Records made on workers, handled on this thread.
    RecordSink sink;
    constexpr int kThreads = 4, kRecords = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&sink, t] {
            for (int i = 0; i < kRecords; ++i) {
                auto* pRecord = new Record{t, i, {}};
                std::snprintf(pRecord->szText, sizeof pRecord->szText, "record %d of %d", i, t);
                sink.PostMessage(WM_PROBE_RECORD, 0, reinterpret_cast<LPARAM>(pRecord));
            }
        });
    const bool bAll = testsupport::PumpUntil([&] { return sink.m_nReceived == kThreads * kRecords; });
    for (std::thread& w : workers) w.join();
    if (!bAll) {
        std::printf("records lost: %d of %d\n", sink.m_nReceived, kThreads * kRecords);
        return 1;
    }

    // A worker thread of Qt's that says it has finished through a signal.
    std::atomic<bool> bFinished{false};
    QThread* pThread = QThread::create([] { FillReply('w'); });
    QObject::connect(pThread, &QThread::finished, pThread, [&] { bFinished = true; });
    pThread->start();
    if (!testsupport::PumpUntil([&] { return bFinished.load(); })) return 1;
    pThread->wait();
    delete pThread;
    FillReply('u');

    // Large images: Qt splits conversion and smooth scaling over its pooled
    // threads and joins them before the call returns.
    QImage image(2400, 1800, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) pLine[x] = qRgba(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF, 0xFF);
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const QImage small = image.scaled(1200, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage large = rgb.scaled(3000, 2250, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long long nSum = 0;
    for (const QImage* p : {&rgb, &small, &large})
        for (int y = 0; y < p->height(); y += 7) nSum += p->constScanLine(y)[y % p->bytesPerLine()];
    std::printf("records %d, sum %lld, pixels %lld\n", sink.m_nReceived, sink.m_nSum, nSum);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    QGuiApplication app(argc, argv);
    if (mode == "own-race") return OwnRace();
    if (mode == "handovers") return Handovers();
    std::fprintf(stderr, "usage: %s own-race|handovers\n", argv[0]);
    return 2;
}
