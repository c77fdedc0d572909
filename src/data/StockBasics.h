// A stock's capital and financial figures as the quote server sends them:
// the reply to 11261 (the single-stock page's, 392 bytes with the three
// ratios) and to 11121 (the F10 basic-data pane's and the market-index
// page's, the same body up to the second text). One decoder reads both, so
// every screen shows the same figures whichever reply came last.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct StockBasicsReply
{
    int nFullCode = 0;
    float fTotalShares = 0;
    float fFloatShares = 0;
    float fEps = 0;
    float fNavPerShare = 0;
    int nReportDate = 0;
    CString strBasicText;
    CString strAdvice;
    BOOL bRatios = FALSE;
    float fPe = 0;
    float fPb = 0;
    float fThird = 0;
};
// FALSE when the body is shorter than the figures up to the advice text. The
// integers are signed (a loss is a negative earnings per share); capitals are
// / 100, the per-share figures and ratios / 1000; the texts are cleaned and
// cut to their fields (100 and 256 bytes). The ratios are read when the body
// holds them.
BOOL DecodeStockBasicsReply(const BYTE* pBody, int nLength, StockBasicsReply& reply);
// Stores a reply into the stock record of its code (nothing for a code the
// table does not hold), the ratios only when the reply carries them; FALSE
// when nothing was stored.
BOOL StoreStockBasics(const StockBasicsReply& reply);
