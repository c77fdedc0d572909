// Minute bar files: read whole, and a download merged in by the day key that
// the trading date (from the input, as a hostile server could send it) gives.
#include "DataTreeFuzz.h"
#include "data/BarFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CGoods goods;
    fuzz::ResetDataTree(goods);
    const int nTradeDate = static_cast<int>(in.Long());
    fuzz::SetTradeDate(nTradeDate);
    const int n = in.Byte() % 16;
    const std::string add = in.Run(5 * sizeof(BarFileRecord) + 3);
    const std::string bytes = in.Rest();
    const CString path = goods.GetHisMinFilePath(n);
    fuzz::WriteSystemFile(path, bytes);

    std::vector<BarFileRecord> records;
    // Any file there reads: its whole records, a torn last one left out.
    fuzz::FuzzCheck(ReadBarFile(path, records, FALSE), "a minute file reads");
    fuzz::FuzzCheck(records.size() <= bytes.size() / sizeof(BarFileRecord), "whole records only");
    for (const BarFileRecord& r : records) fuzz::FuzzCheck(IsPlausibleBar(r, FALSE), "only bars that can be real");
    for (const BarFileRecord& r : records) (void)MinuteBarDayKey(r.m_nDate, nTradeDate);

    const std::vector<BarFileRecord> addRecs = ParseBarFileRecords(add);
    const std::vector<BarFileRecord> merged =
        MergeBarRecords(records, addRecs.data(), static_cast<int>(addRecs.size()), FALSE, nTradeDate);
    fuzz::FuzzCheck(merged.size() <= records.size() + addRecs.size(), "a merge adds at most the download");
    goods.MergeBarFile(path, addRecs.data(), static_cast<short>(addRecs.size()), FALSE, n);
    return 0;
}
