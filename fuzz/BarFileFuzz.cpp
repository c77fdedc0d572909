// Day bar files: read whole, the last bar, the history data set over them
// with any period, skip, limit and date range, and a download merged in.
#include "DataTreeFuzz.h"
#include "data/BarFile.h"
#include "data/HisDataSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CGoods goods;
    fuzz::ResetDataTree(goods);
    fuzz::SetTradeDate(static_cast<int>(in.Long()));
    CHisDataSet set;
    set.m_pOwner = &goods;
    set.m_nKind = DATASET_DAY_BARS;
    set.m_nKey = static_cast<int>(in.Byte() % 8) - 1;
    set.m_nSkip = static_cast<short>(in.Word());
    set.m_nLimit = static_cast<short>(in.Word());
    if (in.Byte() & 1) {
        set.m_nFromDate = static_cast<int>(in.Long());
        set.m_nToDate = static_cast<int>(in.Long());
    }
    const std::string add = in.Run(5 * sizeof(BarFileRecord) + 3);
    const std::string bytes = in.Rest();
    const CString path = goods.GetHisDayFilePath(1);
    fuzz::WriteSystemFile(path, bytes);

    std::vector<BarFileRecord> records;
    // A file that is not whole records is damaged: no loader takes bars from it.
    const bool bWhole = bytes.size() % sizeof(BarFileRecord) == 0;
    fuzz::FuzzCheck(ReadBarFile(path, records, TRUE) == (bWhole ? TRUE : FALSE), "a whole bar file reads");
    fuzz::FuzzCheck(bWhole || records.empty(), "a damaged file gives no bars");
    fuzz::FuzzCheck(records.size() <= bytes.size() / sizeof(BarFileRecord), "whole records only");
    for (const BarFileRecord& r : records) fuzz::FuzzCheck(IsPlausibleBar(r, TRUE), "only bars that can be real");
    BarFileRecord* pLast = goods.ReadLastDayBar();
    fuzz::FuzzCheck(bWhole || !pLast, "a damaged file has no last bar");
    delete pLast;
    for (const BarFileRecord& r : records) (void)BarRecord::FromFileRecord(r);

    set.Load();
    fuzz::FuzzCheck(set.m_nCount >= 0 && set.m_nCount <= set.m_nCapacity, "the set holds what it has room for");
    fuzz::FuzzCheck(bWhole || set.m_nCount == 0, "a damaged file fills no set");
    fuzz::FuzzCheck(set.m_nCount <= BAR_FILE_MAX_RECORDS, "no more bars than are kept");

    std::vector<BarFileRecord> base;
    ReadBarFileToMerge(path, base, TRUE);
    fuzz::FuzzCheck(base.size() >= records.size(), "a merge keeps every bar the file gives");
    const std::vector<BarFileRecord> addRecs = ParseBarFileRecords(add);
    goods.MergeBarFile(path, addRecs.data(), static_cast<short>(addRecs.size()), TRUE, 1);
    std::vector<BarFileRecord> after;
    ReadBarFile(path, after, TRUE);
    fuzz::FuzzCheck(after.size() <= base.size() + addRecs.size(), "a merge adds at most the download");
    return 0;
}
