// The index day-bar stores: the Shenzhen component index's day or minute file
// loaded, today's bar updated with any counts, and bars looked up.
#include "DataTreeFuzz.h"
#include "data/DataTables.h"
#include "data/BarFile.h"
#include "data/IndexDayData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    CGoods goods;
    fuzz::ResetDataTree(goods);
    fuzz::SetTradeDate(static_cast<int>(in.Long()));
    const BOOL bDay = in.Byte() & 1;
    // The same n picks the path the bytes are written to and the file Load is asked for, so both
    // uses must stay in step: 1 for a day file, 7 for a minute file.
    const int n = bDay ? 1 : 7;
    const short nUp = static_cast<short>(in.Word());
    const short nFlat = static_cast<short>(in.Word());
    const int nProbe = static_cast<int>(in.Long());
    const std::string bytes = in.Rest();

    // Looked up once ResetDataTree has run; the null check must precede the path calls, which go
    // through the pointer.
    CGoods* pIndex = GetDataTables().FindStock(FULLCODE_SZ_INDEX);
    fuzz::FuzzCheck(pIndex != nullptr, "the index record exists");
    fuzz::WriteSystemFile(bDay ? pIndex->GetHisDayFilePath(n) : pIndex->GetHisMinFilePath(n), bytes);
    CIndexDayData store;
    store.m_nFullCode = FULLCODE_SZ_INDEX;
    store.Load(bDay, n);
    fuzz::FuzzCheck(store.m_nBarCount <= store.m_nBarCapacity, "bars within their room");
    // Set after Load, so UpdateToday works with the input's own counts; as shorts they can be
    // negative, 0xFFFF becoming -1.
    store.m_nUpCount = nUp;
    store.m_nFlatCount = nFlat;
    store.UpdateToday();
    fuzz::FuzzCheck(store.m_nBarCount <= store.m_nBarCapacity, "today's bar within the room");
    (void)store.FindBar(nProbe);
    (void)store.FindBarIndex(nProbe);
    return 0;
}
