// The tick detail's, order-book restoration's, radar's, alert lists' and
// inner/outer pane's reply bodies, and their day caches read back from files.
// The first byte picks the decoder; nothing decoded may claim more than the
// body or the file holds.
#include <algorithm>

#include "FuzzTarget.h"
#include "level2/tick/AlertEvents.h"
#include "level2/tick/InOutTrades.h"
#include "level2/tick/Level2Cache.h"
#include "level2/tick/RadarData.h"
#include "level2/tick/TickTrades.h"
#include "level2/tick/TranEx.h"

namespace {

// Passed to the radar summary and to the cache readers as the date; fixed, so an input replays the
// same way on any day.
constexpr int kDate = 20240103;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // Kinds 0 to 4 decode reply bodies; 5, 6 and 7 share the default branch, which reads the body
    // back as a cache file.
    const int nKind = in.Byte() % 8;
    const int nOption = in.Byte();
    const std::string body = in.Rest();
    const BYTE* p = fuzz::BodyOf(body);
    const int n = fuzz::LengthOf(body);
    switch (nKind) {
    case 0: {
        int nTicks = 0;
        const TickReplyResult r = DecodeTickReply(p, n, 600000, [&](const TickTradeRecord&) { ++nTicks; });
        // The max covers bodies shorter than the header: with n = 0 and no ticks the left side is
        // still the header size, which would otherwise exceed n.
        fuzz::FuzzCheck(TICK_REPLY_HEADER + nTicks * TICK_REPLY_RECORD_SIZE <= std::max(n, TICK_REPLY_HEADER),
                        "ticks within the body");
        fuzz::FuzzCheck(r.nDecoded == nTicks, "every tick handed over is counted");
        (void)GetReplayTicks(p, n);
        break;
    }
    case 1: {
        // One book takes the same body twice, so the second Decode meets whatever the first one
        // left, and the sort runs on the state after both.
        CTranExBook book;
        (void)book.Decode(p, n, 600000);
        (void)book.Decode(p, n, 600000);
        book.ReSortNewTranExs();
        break;
    }
    case 2: {
        RadarReplyHeader header;
        std::vector<RadarRow> rows;
        static const int kCategories[6] = {RADAR_TODAY_SCAN, RADAR_TRACKING, RADAR_RISK, RADAR_HISTORY, 0, 5};
        const int nCategory = kCategories[nOption % 6];
        if (DecodeRadarReply(p, n, nCategory, header, rows)) {
            fuzz::FuzzCheck(rows.size() <= 100, "at most 100 radar rows");
            (void)RadarSummaryLine(header, kDate);
            // Compares the first text of neighbouring rows; a row without texts is skipped because
            // texts[0] would be out of range.
            for (size_t i = 1; i < rows.size(); ++i)
                if (!rows[i].texts.empty() && !rows[i - 1].texts.empty())
                    (void)CompareRadarTexts(nCategory, 0, 1, rows[i].texts[0], rows[i - 1].texts[0]);
        }
        break;
    }
    case 3: {
        const std::vector<AlertEvent> events = DecodeAlertReply(p, n);
        // 2 bytes and then 8 per event: a 17-byte body has room for one event, since two need 18.
        // The max lets an empty result pass for bodies under 2 bytes.
        fuzz::FuzzCheck(2 + static_cast<int>(events.size()) * 8 <= std::max(n, 2), "events within the body");
        (void)GetAlertReplyCount(p, n);
        break;
    }
    case 4: {
        LatestTradesReply r;
        if (DecodeLatestTrades(p, n, r)) fuzz::FuzzCheck(r.rows.size() <= 20, "at most 20 trades");
        InOutVolumeReply v;
        (void)DecodeInOutVolumes(p, n, v);
        break;
    }
    default: {
        // The caches: the same bytes as a file of the trading date.
        fuzz::Scratch& scratch = fuzz::Scratch::Get();
        scratch.Reset();
        // Written anew for each input after Reset, so no cache from an earlier run is read.
        scratch.Write("cache.dat", body);
        const CString path = scratch.File("cache.dat").c_str();
        if (nKind == 5) {
            std::string out;
            // The option gives a record size from 1 to 32, never 0. The output excludes the
            // header, so the header is added back before comparing with the file's size.
            if (ReadLevel2Cache(path, kDate, 1 + nOption % 32, 1000, out))
                fuzz::FuzzCheck(out.size() + LEVEL2_CACHE_HEADER <= body.size(), "records within the file");
        } else if (nKind == 6) {
            std::vector<TickTradeRecord> ticks;
            if (ReadTickCache(path, kDate, ticks))
                fuzz::FuzzCheck(ticks.size() * sizeof(TickTradeRecord) <= body.size(), "ticks within the file");
        } else {
            std::vector<InOutTradeRow> rows;
            if (ReadInOutCache(path, kDate, rows)) fuzz::FuzzCheck(rows.size() <= 20, "at most 20 rows");
        }
        break;
    }
    }
    return 0;
}
