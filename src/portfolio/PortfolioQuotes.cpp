/*
 * Keeps quote-list requests standing for a set of stocks and writes their answers into the shared
 * stock records. Request splits the codes into pages, each under its own serial with a socket
 * record that can call the owner back. The owner then calls TakeReplies, which collects the
 * replies by serial and hands them to ApplyQuoteRows. SetNotify has to come before Request,
 * because each socket record takes its weak pointer when it is made.
 */
#include "portfolio/PortfolioQuotes.h"

#include <algorithm>

#include "blocks/BlockBase.h"
#include "blocks/BodyReader.h"
#include "blocks/QuoteListBlock.h"
#include "blocks/SectorRanking.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/GoodsFields.h"
#include "net/QuoteSocket.h"
#include "net/ReqHeader.h"
#include "net/SockData.h"

namespace {

// The bytes ApplyQuoteRows steps through: 11 skipped, 2 of column count, 2 skipped, 1 of kind and
// 2 of row count make 18.
constexpr int kReplyHead = 18;
// Full code, previous close, last price.
constexpr int kRowSize = 12;

// A request record that tells its owner of each reply it takes.
class CNotifyingSockData : public CSockData
{
public:
    explicit CNotifyingSockData(std::weak_ptr<std::function<void()>> notify) : m_notify(std::move(notify)) {}
    void OnReply(const BYTE* pBody, short nLength) override
    {
        CSockData::OnReply(pBody, nLength);
        // The lock keeps the function alive for the length of the call, even if the owner drops it
        // meanwhile.
        if (auto p = m_notify.lock(); p && *p) (*p)();
    }

private:
    std::weak_ptr<std::function<void()>> m_notify;
};

}  // namespace

int ApplyQuoteRows(const BYTE* pBody, int nLength)
{
    if (!pBody || nLength < kReplyHead) return -1;
    CBodyReader head(pBody, kReplyHead);
    head.Skip(11);
    const int nColumns = static_cast<WORD>(head.Short());
    head.Skip(2);
    const int nKind = head.Byte();
    const int nRows = static_cast<WORD>(head.Short());
    // Another column set is not this request's answer.
    if (nColumns != 1) return nKind;
    CBodyReader in(pBody + kReplyHead, nLength - kReplyHead);
    // The row count is only an upper limit: a head claiming 100 rows over 30 bytes yields two
    // rows, and the 6 bytes left are ignored.
    for (int r = 0; r < nRows && in.Has(kRowSize); ++r) {
        const int nFullCode = in.Long();
        const int nPreClose = in.Long();
        const int nLast = in.Long();
        CGoods* pGoods = GetDataTables().FindStock(nFullCode);
        // The row's 12 bytes are already read here, so skipping an unknown code leaves the next
        // row aligned.
        if (!pGoods) continue;
        pGoods->m_fValues[FIELD_PRECLOSE] = ScaleFieldValue(FIELD_PRECLOSE, nPreClose);
        pGoods->m_fValues[FIELD_LAST] = ScaleFieldValue(FIELD_LAST, nLast);
    }
    return nKind;
}

CPortfolioQuotes::~CPortfolioQuotes()
{
    // Dropped before Cancel, so a reply coming in during the withdrawal finds no function to call.
    m_pNotify.reset();
    Cancel();
}

void CPortfolioQuotes::SetNotify(std::function<void()> notify)
{
    m_pNotify = std::make_shared<std::function<void()>>(std::move(notify));
}

void CPortfolioQuotes::Request(const std::vector<int>& codes)
{
    CQuoteSocket* pSocket = GetBlockSocket();
    // A request standing for these codes already follows them.
    if (codes == m_codes && !m_serials.empty() && pSocket &&
        std::all_of(m_serials.begin(), m_serials.end(), [&](DWORD s) { return pSocket->GetSockData(s) != nullptr; }))
        return;
    Cancel();
    if (!pSocket || codes.empty()) return;
    m_codes = codes;
    // With 100 rows to a page, 250 codes go out as requests of 100, 100 and 50.
    for (size_t i = 0; i < codes.size(); i += QUOTE_PAGE_ROWS) {
        const int n = static_cast<int>(std::min<size_t>(QUOTE_PAGE_ROWS, codes.size() - i));
        const DWORD dwSerial = static_cast<DWORD>(GetDataTables().NextRequestSerial());
        // A record of a reused serial is replaced by one that tells the owner.
        pSocket->RemoveSockData(dwSerial);
        auto* pData = new CNotifyingSockData(m_pNotify);
        pData->m_header.dwSerial = dwSerial;
        pData->m_header.wType = MSG_QUOTE_LIST;
        pData->m_nBodyLen = static_cast<short>(
            BuildCodeColumnBody(pData->m_pBody, MAX_BODY_SIZE, &codes[i], n, FIELD_PRECLOSE, FIELD_LAST));
        // Added before it is sent, since SendSockData gets only the serial to find the record by.
        pSocket->AddSockData(pData);
        pSocket->SendSockData(dwSerial);
        m_serials.push_back(dwSerial);
    }
}

void CPortfolioQuotes::Cancel()
{
    for (DWORD dwSerial : m_serials) WithdrawRequest(dwSerial);
    m_serials.clear();
    m_codes.clear();
}

BOOL CPortfolioQuotes::TakeReplies()
{
    BOOL bPage = FALSE;
    for (DWORD dwSerial : m_serials) {
        CSockData* pData = TakeReply(dwSerial);
        // The loop runs on after a page so that every serial's reply is taken; a push writes its
        // rows too but leaves the result as it was.
        if (pData && ApplyQuoteRows(pData->m_pReply, GetReplyLength(pData)) == 0) bPage = TRUE;
    }
    return bPage;
}
