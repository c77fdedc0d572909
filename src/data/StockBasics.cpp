/*
 * Decodes the quote server's big-endian figures into a StockBasicsReply and copies them into the
 * stock's record. Decoding needs no lock and touches no shared data; storing takes the data lock.
 * The bRatios flag links the two steps, telling the second whether the first found ratios in the
 * body.
 */
#include "data/StockBasics.h"

#include <cstdint>

#include "data/DataTables.h"
#include "data/GbkField.h"
#include "data/Goods.h"

namespace {

// Six 4-byte integers, then texts of 100 and 256 bytes, make 380; three more integers make 392.
constexpr int BASICS_TEXTS_END = 380;
constexpr int BASICS_REPLY_BYTES = 392;

// Each byte is widened before its shift, so a set top bit gives a negative number without signed
// overflow.
int32_t NetLongAt(const BYTE* p)
{
    return static_cast<int32_t>(static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 |
                                static_cast<DWORD>(p[2]) << 8 | p[3]);
}

}  // namespace

BOOL DecodeStockBasicsReply(const BYTE* pBody, int nLength, StockBasicsReply& reply)
{
    reply = StockBasicsReply();
    if (!pBody || nLength < BASICS_TEXTS_END) return FALSE;
    reply.nFullCode = NetLongAt(pBody);
    // A raw 12345 becomes 123.45 here, and a raw -250 becomes -0.25 in the earnings below.
    reply.fTotalShares = static_cast<float>(NetLongAt(pBody + 4)) / 100.0f;
    reply.fFloatShares = static_cast<float>(NetLongAt(pBody + 8)) / 100.0f;
    reply.fEps = static_cast<float>(NetLongAt(pBody + 12)) / 1000.0f;
    reply.fNavPerShare = static_cast<float>(NetLongAt(pBody + 16)) / 1000.0f;
    reply.nReportDate = NetLongAt(pBody + 20);
    ReadGbkField(reply.strBasicText, pBody + 24, 100);
    ReadGbkField(reply.strAdvice, pBody + 124, 256);
    // A body of 380 to 391 bytes is accepted without ratios, which then stay 0 in the reply.
    reply.bRatios = nLength >= BASICS_REPLY_BYTES;
    if (reply.bRatios) {
        reply.fPe = static_cast<float>(NetLongAt(pBody + 380)) / 1000.0f;
        reply.fPb = static_cast<float>(NetLongAt(pBody + 384)) / 1000.0f;
        reply.fThird = static_cast<float>(NetLongAt(pBody + 388)) / 1000.0f;
    }
    return TRUE;
}

BOOL StoreStockBasics(const StockBasicsReply& reply)
{
    CDataTables& tables = GetDataTables();
    // Held until return, so the record is found and filled under one lock and other holders of it
    // do not see half of a reply.
    CSingleLock lock(&tables.m_dataLock, TRUE);
    CGoods* pStock = tables.FindStock(reply.nFullCode);
    if (!pStock) return FALSE;
    pStock->m_fTotalShares = reply.fTotalShares;
    pStock->m_fFloatShares = reply.fFloatShares;
    pStock->m_fEps = reply.fEps;
    pStock->m_fNavPerShare = reply.fNavPerShare;
    pStock->m_nReportDate = reply.nReportDate;
    pStock->m_strBasicText = reply.strBasicText;
    pStock->m_strAdvice = reply.strAdvice;
    // Without ratios in the reply, the record keeps those stored earlier.
    if (reply.bRatios) {
        pStock->m_fPeRatio = reply.fPe;
        pStock->m_fPbRatio = reply.fPb;
        pStock->m_fThirdRatio = reply.fThird;
    }
    return TRUE;
}
