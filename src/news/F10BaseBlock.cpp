#include "news/F10BaseBlock.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "blocks/BlockHost.h"
#include "blocks/BodyReader.h"
#include "blocks/QuoteCell.h"
#include "controls/ColorTable.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "data/StockBasics.h"
#include "net/QuoteSocket.h"
#include "net/SockData.h"
#include "news/NewsWire.h"
#include "platform/Dc.h"

namespace {

struct RowSpec
{
    const char* pszCaption;
    int nIndent;  // in character widths
};
const RowSpec kRows[8] = {{"报表日期", 7},  {"总股本(百万)", 11}, {"流通股(百万)", 11}, {"每股收益(元)", 13},
                          {"每股净资产(元)", 15}, {"市盈率", 15}, {"市净率", 15}, {"操作建议", 0}};

}  // namespace

CF10BaseBlock::CF10BaseBlock() : m_dwDataID(static_cast<DWORD>(GetDataTables().NextRequestSerial())) {}

void CF10BaseBlock::AddData()
{
    CBlockBase::AddData();
    CSockData* pData = GetOrAddRequest(m_dwDataID, MSG_F10_BASE);
    if (!pData) return;
    pData->m_header.wType = MSG_F10_BASE;
    const DWORD dwCode = static_cast<DWORD>(m_nStockId);
    for (int i = 0; i < 4; ++i) pData->m_pBody[i] = static_cast<BYTE>(dwCode >> (24 - 8 * i));
    pData->m_nBodyLen = 4;
    GetBlockSocket()->SendSockData(m_dwDataID);
}

void CF10BaseBlock::RemoveData()
{
    WithdrawRequest(m_dwDataID);
}

void CF10BaseBlock::Data(BOOL bDraw)
{
    CSockData* pData = TakeReply(m_dwDataID);
    if (!pData) return;
    StockBasicsReply reply;
    if (!DecodeStockBasicsReply(pData->m_pReply, GetReplyLength(pData), reply) || reply.nFullCode != m_nStockId) return;
    // The reply to 11121 ends with the advice text: the ratios come with the
    // single-stock page's own reply only.
    reply.bRatios = FALSE;
    if (!StoreStockBasics(reply)) return;
    if (bDraw && !m_bHide) {
        CBlockDC dc;
        if (dc) Draw(dc, FALSE);
    }
}

CString CF10BaseBlock::RowValue(const CGoods& goods, int nRow)
{
    CString s;
    switch (nRow) {
    case 1:
        if (goods.m_nReportDate > 19980302)
            s.Format("%ld年%ld月%ld日", static_cast<long>(goods.m_nReportDate / 10000),
                     static_cast<long>(goods.m_nReportDate / 100 % 100), static_cast<long>(goods.m_nReportDate % 100));
        break;
    case 2: if (goods.m_fTotalShares != 0) s.Format("%.01f", goods.m_fTotalShares / 100); break;
    case 3: if (goods.m_fFloatShares != 0) s.Format("%.01f", goods.m_fFloatShares / 100); break;
    case 4: if (goods.m_fEps != 0) s.Format("%.03f", goods.m_fEps); break;
    case 5: if (goods.m_fNavPerShare != 0) s.Format("%.03f", goods.m_fNavPerShare); break;
    case 6: if (goods.m_fPeRatio != 0) s.Format("%.03f", goods.m_fPeRatio); break;
    case 7: if (goods.m_fPbRatio != 0) s.Format("%.03f", goods.m_fPbRatio); break;
    default: break;
    }
    return s;
}

void CF10BaseBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockBase::Draw(pDC, bErase);
    pDC->FillSolidRect(&m_rect, RGB(17, 17, 17));
    CBrush frame(g_colorTable[COLORIDX_LIST_FRAME]);
    pDC->FrameRect(&m_rect, &frame);
    CBlockHost* pHost = GetBlockHost();
    const CSize size = pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
    int s = size.cy, cw = size.cx;
    // The small font's rows unless the view is of the largest size; always
    // for Shenzhen stocks.
    CFont* pFont = pHost ? pHost->GetFont(VIEW_FONT_NAME) : nullptr;
    if (m_nStockId > 999999 || !pHost || pHost->GetCharSize(FALSE).cx < 12) {
        s = s * 4 / 5;
        cw = cw * 4 / 5;
    }
    pDC->SetBkMode(TRANSPARENT);
    CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
    CGoods goods;
    BOOL bFound = FALSE;
    {
        CSingleLock lock(&GetDataTables().m_dataLock, TRUE);
        if (const CGoods* p = GetDataTables().FindStock(m_nStockId)) {
            goods.m_nReportDate = p->m_nReportDate;
            goods.m_fTotalShares = p->m_fTotalShares;
            goods.m_fFloatShares = p->m_fFloatShares;
            goods.m_fEps = p->m_fEps;
            goods.m_fNavPerShare = p->m_fNavPerShare;
            goods.m_fPeRatio = p->m_fPeRatio;
            goods.m_fPbRatio = p->m_fPbRatio;
            goods.m_strAdvice = p->m_strAdvice;
            bFound = TRUE;
        }
    }
    CRect row(m_rect.left + 1, m_rect.top + 1, m_rect.right - 2, m_rect.top + 1 + s);
    for (int i = 0; i < 8; ++i) {
        if (i == 7) {
            DrawCaptionedText(pDC, &row, kRows[i].pszCaption, bFound ? goods.m_strAdvice : CString());
            break;
        }
        pDC->SetTextColor(g_colorTable[COLORIDX_VALUE_LABEL]);
        DrawBlockText(pDC, kRows[i].pszCaption, row, DT_VCENTER | DT_SINGLELINE);
        const CString strValue = bFound ? RowValue(goods, i + 1) : CString();
        // The value ends a pixel clear of the frame, which a full-width last
        // character would touch; where it is wider than its room (from the
        // row's indent, or a gap right of a caption that runs past it), it
        // is left out rather than cut or printed over the caption.
        const int nCaptionRight = row.left + pDC->GetTextExtent(kRows[i].pszCaption).cx + cw / 2;
        const CRect rcValue(std::max(m_rect.left + 1 + cw * kRows[i].nIndent, nCaptionRight), row.top, row.right - 1,
                            row.bottom);
        if (!strValue.IsEmpty() && pDC->GetTextExtent(strValue).cx <= rcValue.Width()) {
            pDC->SetTextColor(g_colorTable[COLORIDX_QUOTE_TITLE]);
            DrawBlockText(pDC, strValue, rcValue, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        }
        row.OffsetRect(0, s + 1);
    }
    if (pOld) pDC->SelectObject(pOld);
}

void CF10BaseBlock::DrawCaptionedText(CDC* pDC, CRect* pRow, const CString& strCaption, const CString& strText)
{
    // A line is as high as its row, or as the face drawn where that is
    // higher (the largest view's face is higher than its character cell).
    const int nFace = pDC->GetTextExtent("0", 1).cy;
    pRow->bottom = std::max(pRow->bottom, pRow->top + nFace);
    pDC->SetTextColor(g_colorTable[COLORIDX_VALUE_LABEL]);
    DrawBlockText(pDC, strCaption, *pRow, DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(g_colorTable[COLORIDX_QUOTE_TITLE]);
    CBlockHost* pHost = GetBlockHost();
    const CSize size = pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
    const int nLineHeight = std::max<int>(size.cy, nFace);
    CRect line(m_rect.left + size.cx * 9 + 1, pRow->top, m_rect.right - 2, pRow->bottom);
    const std::string& text = strText.str();
    // The lines are laid out first: the text shows only whole, so a block
    // too low for all of it leaves it out rather than end mid-sentence.
    std::vector<std::pair<CString, CRect>> lines;
    size_t at = 0;
    while (at < text.size()) {
        // A paragraph runs to the next line break (NULs skipped, a tab two
        // blanks) and takes as many lines as its whole characters need in
        // the face drawn.
        std::string paragraph;
        for (; at < text.size() && text[at] != '\r' && text[at] != '\n'; ++at) {
            if (text[at] == '\t') paragraph += "  ";
            else if (text[at] != '\0') paragraph += text[at];
        }
        while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) ++at;
        CString strRest(paragraph);
        do {
            if (line.bottom >= m_rect.bottom) return;
            const CString strLine = FitBlockText(pDC, strRest, line.Width());
            // Not a character fits: beside the caption the text starts on
            // the next line; a whole line that holds none cannot show it.
            if (strLine.IsEmpty() && !strRest.IsEmpty() && line.top != pRow->top) return;
            if (!strLine.IsEmpty()) lines.emplace_back(strLine, line);
            strRest = strRest.Mid(strLine.GetLength());
            line = CRect(m_rect.left + 1, line.bottom + 1, m_rect.right - 2, line.bottom + 1 + nLineHeight);
        } while (!strRest.IsEmpty());
    }
    for (const auto& [strLine, rcLine] : lines) DrawBlockText(pDC, strLine, rcLine, DT_VCENTER | DT_SINGLELINE);
}
