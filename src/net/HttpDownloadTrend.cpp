// Today's minute trend of every selected stock (getfile "MIN"), stored as
// the stock's minute file, and the stock's current quote values
// (GetValueData) after each one.
#include <cstring>
#include <string>

#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/TradingTime.h"
#include "net/HttpDownloadWorker.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/SystemPath.h"

namespace {

// Of the 28 bytes, 0 to 3 hold the time and 4 to 23 the five values that are kept; the last four
// are read only to stay in step with the next record.
constexpr int kRecordSize = 28;
constexpr int kSlotFields = 9;
constexpr int kValueBytes = 88;

struct MinuteSlot
{
    // Raw 4-byte values in file order. Field 0 and fields 6 to 8 stay zero here; fields 1 to 5
    // come from the reply, with the price in field 1.
    BYTE fields[kSlotFields][4];
};
// The slots are copied to the minute file as one block, so any padding would shift every slot
// after the first.
static_assert(sizeof(MinuteSlot) == 36, "a minute slot is 36 bytes");

float FieldFloat(const MinuteSlot& slot, int i)
{
    float f;
    std::memcpy(&f, slot.fields[i], 4);
    return f;
}

// The 241 aSlots of a reply: records dropped when their price is 0.0, the
// gaps filled from the previous close and then from the slot before.
void FillSlots(CHttpRequest& request, MinuteSlot* aSlots, float fPreClose)
{
    // A zero price is what marks a slot as empty in the fill steps below.
    std::memset(aSlots, 0, sizeof(MinuteSlot) * TRADING_MINUTES);
    BYTE record[kRecordSize];
    // The end of the body and a broken connection both end this loop, so the caller has to ask
    // IsFailed afterwards.
    while (ReadReplyExact(request, record, kRecordSize)) {
        float fPrice;
        std::memcpy(&fPrice, record + 4, 4);
        if (fPrice == 0.0f) continue;
        int32_t nTime;
        std::memcpy(&nTime, record, 4);
        int nSlot = HhmmToMinuteIndex(static_cast<short>(nTime & 0xFFFF));
        // Times outside the session land in the first or last slot, and a later record for the
        // same slot overwrites the earlier one.
        if (nSlot < 0) nSlot = 0;
        if (nSlot >= TRADING_MINUTES) nSlot = TRADING_MINUTES - 1;
        std::memcpy(aSlots[nSlot].fields[1], record + 4, 5 * 4);
    }
    // Only the price is seeded; the other four values of slot 0 stay as they are.
    if (FieldFloat(aSlots[0], 1) == 0.0f) std::memcpy(aSlots[0].fields[1], &fPreClose, 4);
    // Ascending order matters, since each gap copies a slot already filled: with records in slots
    // 0 and 3 only, slots 1 and 2 repeat slot 0, and slot 4 onwards repeats slot 3.
    for (int i = 1; i < TRADING_MINUTES; ++i)
        if (FieldFloat(aSlots[i], 1) == 0.0f) std::memcpy(aSlots[i].fields[1], aSlots[i - 1].fields[1], 5 * 4);
}

}  // namespace

void TodayTrendThread(CHttpWorker& worker)
{
    if (!worker.IsLoggedIn()) {
        worker.Message("请先登录!");
        return;
    }
    const std::vector<int> codes = worker.SelectCodes(TRUE);
    const int nCount = static_cast<int>(codes.size());
    const CHttpSession session = worker.MakeSession("My Session");
    worker.SetRange(0, nCount);
    for (int i = 0; i < nCount && !worker.IsStopped(); ++i) {
        CString strQuery;
        strQuery.Format("isapidll\\download.dll?getfile&%s&%07ld&%s&%s", "MIN", static_cast<long>(codes[i]),
                        worker.m_strUser.GetString(), worker.m_strPassword.GetString());
        CHttpRequest request;
        // No reply at all is the network failure that ends the step.
        if (!request.Open(session, worker.MakeQueryUrl(strQuery))) return;
        if (request.GetStatusCode() != 200) continue;
        CGoods* pGoods = GetDataTables().FindStock(codes[i]);
        if (!pGoods) continue;
        CString strText;
        strText.Format("下载当日走势 共有%d个股票,已下载了%d个.", nCount, i);
        worker.SetMessage(strText);
        strText.Format("正在下载 %s %06ld 当日走势...", pGoods->GetName().GetString(), static_cast<long>(pGoods->m_nCode));
        worker.SetState(strText);
        worker.SetRange(0, nCount);
        worker.SetPos(i);

        int32_t nSkipped = 0;
        // The leading four bytes must be consumed so that the first record starts at the right
        // place; their value is not used.
        if (!ReadReplyLong(request, nSkipped) && request.IsFailed()) return;
        float fPreClose;
        {
            CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
            fPreClose = pGoods->GetFieldValue(0);
        }
        std::vector<MinuteSlot> aSlots(TRADING_MINUTES);
        FillSlots(request, aSlots.data(), fPreClose);
        // A reply cut short is a network failure: nothing is written for it.
        if (request.IsFailed()) return;
        // Date at byte 0, slot count at 4, slots from 6: 6 + 241 * 36 = 8682 bytes.
        std::string bytes(4 + 2 + sizeof(MinuteSlot) * TRADING_MINUTES, '\0');
        {
            CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
            const int32_t nDate = GetDataTables().m_nTradeDate;
            const int16_t nSlots = TRADING_MINUTES;
            std::memcpy(bytes.data(), &nDate, 4);
            std::memcpy(bytes.data() + 4, &nSlots, 2);
            std::memcpy(bytes.data() + 6, aSlots.data(), sizeof(MinuteSlot) * TRADING_MINUTES);
            const CString strPath = pGoods->GetMinuteFilePath();
            MakeSureDirectoryPathExists(strPath);
            if (!SaveFileAtomically(strPath, bytes)) continue;
        }
        // Runs after the block above has released the data lock, because GetValueData takes it
        // itself.
        GetValueData(worker, codes[i]);
    }
}

void GetValueData(const CHttpWorker& worker, int nFullCode)
{
    const CHttpSession session = worker.MakeSession("Download Value");
    CString strQuery;
    strQuery.Format("isapidll\\download.dll?GetValueData&%07ld", static_cast<long>(nFullCode));
    CHttpRequest request;
    if (!request.Open(session, worker.MakeQueryUrl(strQuery)) || request.GetStatusCode() != 200) return;
    CGoods* pGoods = GetDataTables().FindStock(nFullCode);
    if (!pGoods) return;
    BYTE values[kValueBytes];
    // A shorter reply is accepted and replaces only the leading values. The read comes before the
    // lock, so a slow server does not hold up the table's other users.
    const int n = request.Read(values, kValueBytes);
    if (n <= 0) return;
    CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
    std::memcpy(pGoods->m_fValues, values, static_cast<size_t>(n));
}
