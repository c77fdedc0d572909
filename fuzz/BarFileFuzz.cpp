// Day bar files: read whole, the last bar, the history data set over them
// with any period, skip, limit and date range, and a download merged in.
#include <algorithm>
#include <cstring>

#include "DataTreeFuzz.h"
#include "data/BarFile.h"
#include "data/HisDataSet.h"

// The input's bytes are parsed in memory and also written as the record's day file, so the
// in-memory records serve as the yardstick for ReadBarFile, ReadLastDayBar and the data set's
// Load.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CGoods goods;
    fuzz::ResetDataTree(goods);
    fuzz::SetTradeDate(static_cast<int>(in.Long()));
    CHisDataSet set;
    set.m_pOwner = &goods;
    set.m_nKind = DATASET_DAY_BARS;
    // The key runs from -1 to 6: a byte of 8 gives -1, one of 7 gives 6.
    set.m_nKey = static_cast<int>(in.Byte() % 8) - 1;
    // Words above 32767 turn negative in the cast, so negative skips and limits are tried too.
    set.m_nSkip = static_cast<short>(in.Word());
    set.m_nLimit = static_cast<short>(in.Word());
    if (in.Byte() & 1) {
        set.m_nFromDate = static_cast<int>(in.Long());
        set.m_nToDate = static_cast<int>(in.Long());
    }
    // Three bytes past five records let the download end in a torn one.
    const std::string add = in.Run(5 * sizeof(BarFileRecord) + 3);
    const std::string bytes = in.Rest();
    const CString path = goods.GetHisDayFilePath(1);
    fuzz::WriteSystemFile(path, bytes);

    std::vector<BarFileRecord> records;
    // Every whole record is read; a torn last record costs that bar only.
    const std::vector<BarFileRecord> raw = ParseBarFileRecords(bytes);
    const size_t nPlausible = static_cast<size_t>(
        std::count_if(raw.begin(), raw.end(), [](const BarFileRecord& r) { return IsPlausibleBar(r, TRUE); }));
    fuzz::FuzzCheck(ReadBarFile(path, records, TRUE), "a bar file reads");
    fuzz::FuzzCheck(records.size() == nPlausible, "every whole record that can be a bar");
    for (const BarFileRecord& r : records) fuzz::FuzzCheck(IsPlausibleBar(r, TRUE), "only bars that can be real");
    // The caller owns the returned bar, which is null when the file holds no whole record. It is
    // compared with raw, not records, because implausible bars are not filtered out here.
    BarFileRecord* pLast = goods.ReadLastDayBar();
    fuzz::FuzzCheck(raw.empty() == !pLast, "the last whole record is the last bar");
    fuzz::FuzzCheck(!pLast || std::memcmp(pLast, &raw.back(), sizeof(BarFileRecord)) == 0, "the last whole record");
    delete pLast;
    for (const BarFileRecord& r : records) (void)BarRecord::FromFileRecord(r);

    set.Load();
    fuzz::FuzzCheck(set.m_nCount >= 0 && set.m_nCount <= set.m_nCapacity, "the set holds what it has room for");
    fuzz::FuzzCheck(set.m_nCount <= static_cast<int>(raw.size()), "no more bars than whole records");
    fuzz::FuzzCheck(set.m_nCount <= BAR_FILE_MAX_RECORDS, "no more bars than are kept");

    const std::vector<BarFileRecord> addRecs = ParseBarFileRecords(add);
    goods.MergeBarFile(path, addRecs.data(), static_cast<short>(addRecs.size()), TRUE, 1);
    std::vector<BarFileRecord> after;
    ReadBarFile(path, after, TRUE);
    // Only an upper bound is checked, which leaves room for downloaded bars that replace held
    // ones.
    fuzz::FuzzCheck(after.size() <= records.size() + addRecs.size(), "a merge adds at most the download");
    return 0;
}
