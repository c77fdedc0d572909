/*
 * Lays out and draws a one-line strip of clickable keywords with a small typing box, and turns a
 * click or Enter into the home page's filter. SetRect places the boxes inwards from the right
 * edge. KeywordRects then works out the keywords' places afresh on each call, and since both Draw
 * and LButtonUp use it, the words drawn and the words hit agree. Char gathers typed codes in
 * m_typed, and TypedText joins them for drawing, measuring and the filter.
 */
#include "news/HotKeyBlock.h"

#include <algorithm>

#include "blocks/BlockHost.h"
#include "blocks/QuoteCell.h"
#include "news/NewsHome.h"
#include "news/NewsHomeData.h"
#include "news/NewsHost.h"
#include "news/WebDownload.h"
#include "platform/Dc.h"
#include "platform/GdiObjects.h"

namespace {

const char kHotLabel[] = "热门关键字：";
const char kTypedLabel[] = "自助关键字";
// The clear pixels between the label, a keyword and a "/".
constexpr int kKeywordGap = 3;

}  // namespace

CHotKeyBlock::CHotKeyBlock()
{
    m_button.SetImage(424, 0);
    m_button.SetImage(525, 1);
    m_button.SetImage(424, 2);
    m_button.SetImage(526, 3);
}

CHotKeyBlock::~CHotKeyBlock()
{
    // An empty rectangle takes back the caret that Draw reported, so the host does not keep the
    // place of a strip that is gone.
    if (CNewsHost* pHost = GetNewsHost()) pHost->SetCaret(CRect());
}

int CHotKeyBlock::TextWidth(const CString& str) const
{
    CBlockHost* pHost = GetBlockHost();
    CDC* pDC = pHost ? pHost->GetDC() : nullptr;
    // Without a device context the width is estimated from the byte count: 4 bytes at 6 px give
    // 24.
    if (!pDC) return str.GetLength() * m_nCharWidth;
    const int cx = pDC->GetTextExtent(str, str.GetLength()).cx;
    pHost->ReleaseDC(pDC);
    return cx;
}

void CHotKeyBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    if (CBlockHost* pHost = GetBlockHost()) {
        const CSize size = pHost->GetCharSize(FALSE);
        // A size of zero or less falls back to 6 by 12; without a host the previous values stay.
        m_nCharWidth = size.cx > 0 ? size.cx : 6;
        m_nCharHeight = size.cy > 0 ? size.cy : 12;
    }
    m_rcLabel = CRect(left + 20, top, left + 20 + 12 * m_nCharWidth, bottom);
    // Centres the 24 px button in the strip's height: top 100 and bottom 130 give 103 to 127.
    const int nButtonTop = top + (bottom - top - 24) / 2;
    m_rcButton = CRect(right - 5 - 24, nButtonTop, right - 5, nButtonTop + 24);
    m_button.SetRect(m_rcButton.left, m_rcButton.top, m_rcButton.right, m_rcButton.bottom);
    // Each box hangs on the one to its right, so the order of these lines matters. With right at
    // 800 the button spans 771 to 795, the input box 676 to 766 and the typed label 576 to 676.
    m_rcInput = CRect(m_rcButton.left - 5 - 90, m_rcButton.top + 3, m_rcButton.left - 5, m_rcButton.top + 3 + 20);
    m_rcTypedLabel = CRect(m_rcInput.left - 100, m_rcInput.top, m_rcInput.left, m_rcInput.bottom);
}

int CHotKeyBlock::NameTextWidth(const CString& str) const
{
    // The width in the face the label and the keywords are drawn in.
    CBlockHost* pHost = GetBlockHost();
    CDC* pDC = pHost ? pHost->GetDC() : nullptr;
    if (!pDC) return 0;
    CFont* pOld = pDC->SelectObject(pHost->GetFont(VIEW_FONT_NAME));
    const int cx = pDC->GetTextExtent(str, str.GetLength()).cx;
    // The old font goes back before the context is released, so the host does not get it back with
    // the name font still selected.
    if (pOld) pDC->SelectObject(pOld);
    pHost->ReleaseDC(pDC);
    return cx;
}

int CHotKeyBlock::KeywordsLeft() const
{
    // 80 px after the label's start, or past the label and a gap where its
    // face is wider (the largest view's).
    return std::max(m_rcLabel.left + 80, m_rcLabel.left + NameTextWidth(kHotLabel) + kKeywordGap);
}

std::vector<CRect> CHotKeyBlock::KeywordRects() const
{
    std::vector<CRect> rects;
    int x = KeywordsLeft();
    // The "/" between two keywords keeps a clear gap on both sides.
    const int nSlashRoom = std::max(12, NameTextWidth("/") + 2 * kKeywordGap);
    for (const CString& key : m_hotKeys) {
        // The wider of the byte estimate and the measured text, so a large face does not cut a
        // keyword short.
        const int cx = std::max(m_nCharWidth * key.GetLength(), NameTextWidth(key));
        const CRect rc(x, m_rect.top, x + cx, m_rect.bottom);
        rects.push_back(rc);
        // Tested after the push, so the first keyword is placed however little room there is. With
        // the typed label at 576, a keyword ending at 480 is the last, as 480 + 100 passes 576.
        // The result may thus be shorter than m_hotKeys, but index i means the same keyword in
        // both.
        if (rc.right + 100 > m_rcTypedLabel.left) break;
        x = rc.right + nSlashRoom;
    }
    return rects;
}

CString CHotKeyBlock::TypedText() const
{
    CString str;
    for (const CString& s : m_typed) str += s;
    return str;
}

void CHotKeyBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    CBlockHost* pHost = GetBlockHost();
    DrawOffScreen(pDC, m_rect, [&](CDC* dc) {
        CBlockBase::Draw(dc, bErase);
        dc->SetBkMode(TRANSPARENT);
        dc->FillSolidRect(&m_rect, RGB(30, 30, 30));
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_NAME)) : nullptr;
        dc->SetTextColor(RGB(82, 255, 255));
        CRect rc = m_rcLabel;
        dc->DrawText(kHotLabel, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        const std::vector<CRect> rects = KeywordRects();
        if (rects.empty() && m_bNoAnswer) {
            // Where the keywords go, up to the typed keyword's label.
            CRect rcText(KeywordsLeft(), m_rect.top, m_rcTypedLabel.left, m_rect.bottom);
            dc->SetTextColor(RGB(192, 192, 192));
            DrawBlockText(dc, WEB_NO_ANSWER_TEXT, rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
            dc->SetTextColor(RGB(82, 255, 255));
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            CRect rcKey = rects[i];
            DrawBlockText(dc, m_hotKeys[i], rcKey, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
            // The "/" goes between two keywords, not after the last one placed.
            if (i + 1 == rects.size()) break;
            CRect rcSlash(rects[i].right, rects[i].top, rects[i + 1].left, rects[i].bottom);
            DrawBlockText(dc, "/", rcSlash, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
        dc->SetTextColor(RGB(255, 255, 255));
        rc = m_rcTypedLabel;
        dc->DrawText(kTypedLabel, &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        CBrush frame(RGB(73, 73, 73));
        dc->FrameRect(&m_rcInput, &frame);
        m_button.DrawNormal(dc);
        // The name font goes back before the typed text is drawn, so the text, the caret's offset
        // and its height are all measured in the same font.
        if (pOld) dc->SelectObject(pOld);
        const CString strTyped = TypedText();
        rc = m_rcInput;
        rc.left += 2;
        dc->DrawText(strTyped, &rc, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
        // The caret: after the typed text, never past the box.
        m_nCaretOffset = std::min(dc->GetTextExtent(strTyped, strTyped.GetLength()).cx, m_rcInput.Width() - 2);
        const int nCaretHeight = dc->GetTextExtent("A", 1).cy;
        const CRect rcCaret(m_rcInput.left + m_nCaretOffset + 2, m_rcInput.top + 2,
                            m_rcInput.left + m_nCaretOffset + 3, m_rcInput.top + 2 + nCaretHeight);
        if (m_bTypingEnabled) {
            dc->FillSolidRect(&rcCaret, RGB(255, 255, 255));
            if (CNewsHost* pNews = GetNewsHost()) pNews->SetCaret(rcCaret);
        }
    });
}

void CHotKeyBlock::LButtonUp(CPoint pt)
{
    NewsHomeFilter& filter = GetHomeFilter();
    const std::vector<CRect> rects = KeywordRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].PtInRect(pt)) continue;
        // The index carries over from rects to m_hotKeys because KeywordRects adds one rectangle
        // per keyword from the front, skipping none.
        filter.m_strNewsKeyword = m_hotKeys[i];
        filter.m_strNewsTopic = m_hotKeys[i];
        break;
    }
    if (m_rcButton.PtInRect(pt)) {
        const CString strText = TypedText();
        filter.m_strNewsKeyword = strText;
        filter.m_strNewsTopic = strText;
        filter.m_strNewsColumn = strText;
        m_bKeywordCommitted = TRUE;
    }
}

void CHotKeyBlock::MouseMove(CPoint)
{
    if (CBlockHost* pHost = GetBlockHost()) pHost->SetMouseCursor(0);
}

void CHotKeyBlock::Char(UINT nChar)
{
    if (!m_bTypingEnabled) return;
    if (nChar == 8) {
        // A double-byte character came as two codes; it goes as a whole.
        RemoveLastTypedChar(m_typed);
    } else if (nChar == 13) {
        NewsHomeFilter& filter = GetHomeFilter();
        filter.m_strNewsKeyword = TypedText();
        filter.m_strNewsTopic = filter.m_strNewsKeyword;
        m_bKeywordCommitted = TRUE;
    } else if (nChar < 0x20 || nChar == 0x7f) {
        // Escape, Tab and the other control keys come as codes too; they
        // are no part of a keyword.
        return;
    } else if (TextWidth(TypedText()) < m_rcInput.Width() - 3) {
        const char c = static_cast<char>(nChar & 0xFF);
        m_typed.emplace_back(&c, 1);
    }
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(&m_rect);
}
