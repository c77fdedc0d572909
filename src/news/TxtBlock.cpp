/*
 * Shows a stock's F10 text: up to 16 tabs from an index fetched from the web server, the chosen
 * document, a quote strip, and buttons and name boxes leading to the neighbouring stocks. AddData
 * fetches the index when the stock has changed, then the document, wraps its lines and notes
 * whether something is missing. While it is, OnTimer has RetryMissing ask again on a worker, whose
 * answer returns through m_uiCalls. m_nIndexStock tells which stock m_index belongs to. A change
 * of stock runs SetStockId, Init, SetRect, AddData, in this order.
 */
#include "news/TxtBlock.h"

#include <algorithm>
#include <cstring>

#include "blocks/BlockHost.h"
#include "blocks/GridField.h"
#include "blocks/IndexQuoteBlock.h"
#include "blocks/MenuEx.h"
#include "blocks/QuoteCell.h"
#include "data/DataTables.h"
#include "data/Goods.h"
#include "news/F10Text.h"
#include "news/UrlList.h"
#include "news/WebIndex.h"
#include "platform/Dc.h"
#include "platform/HttpClient.h"

namespace {

// Used for the screen's session and for the one the retry worker makes, so both give up after the
// same waits.
void SetShortWaits(CHttpSession& s)
{
    s.SetConnectRetries(0);
    s.SetConnectTimeout(5000);
    s.SetReceiveTimeout(15000);
}

// The screen fetches on the user-interface thread: it does not wait long.
CHttpSession& F10Session()
{
    // Set up once, on first use, and shared by every screen of this kind; the retry worker makes a
    // session of its own, so that two threads do not use this one.
    static CHttpSession session = [] {
        CHttpSession s;
        SetShortWaits(s);
        return s;
    }();
    return session;
}

}  // namespace

// The pointer over the header's tabs, the buttons and the name boxes.
constexpr int HAND_CURSOR = 147;

namespace {

// The faces of the header's boxes and the cell height each is drawn at when
// the box holds its text; a lower face is used down to the least height.
enum BoxFace { FACE_TAB, FACE_TAB_BOLD, FACE_NAME };
constexpr int BOX_FACE_HEIGHT = 16;
constexpr int BOX_FACE_LEAST_HEIGHT = 11;

// One number for market and code: market 1 with code 1 gives 1000001, market 0 with code 600000
// gives 600000. NeighbourPositions searches by it, so the stock table must be sorted by this
// number.
long FullCodeOf(const CGoods* p)
{
    return p->m_cMarket * 1000000L + p->m_nCode;
}

}  // namespace

CTxtBlock::CTxtBlock()
{
    m_nPageKind = PAGE_KIND_F10;
    m_scroll.Create(1, 0, 0, 0, 0);
    // Faces of the states normal, pressed, released and hover.
    const UINT up[4] = {396, 398, 397, 397}, down[4] = {393, 395, 394, 394};
    m_btnUp.SetImages(up);
    m_btnDown.SetImages(down);
}

CTxtBlock::~CTxtBlock()
{
    // The worker is stopped and joined before the screen it reports to goes.
    m_nAbort = 1;
    // Destroying a std::thread that is still joinable ends the program. The worker uses m_nAbort
    // and m_uiCalls, so it must end while they exist; a set m_nAbort also makes it skip a document
    // it has not asked for yet.
    if (m_retryWorker.joinable()) m_retryWorker.join();
}

// Runs again at each change of stock. The old quote strip is destroyed and the new one has no
// place yet, so SetRect must follow if the screen was laid out before.
void CTxtBlock::Init()
{
    CBlockBase::Init();
    if (m_nStockId < 0) m_nStockId = 600000;
    m_pQuote = std::make_unique<CIndexQuoteBlock>();
    m_pQuote->m_nLayout = INDEX_LAYOUT_TEXT_HEADER;
    m_pQuote->m_bHide = FALSE;
    m_pQuote->Init();
    m_pQuote->SetStockId(m_nStockId);
    AdoptBlocks(this, {m_pQuote.get()});
}

// The index, the tabs and the text stay those of the former stock until AddData finds that
// m_nIndexStock differs.
void CTxtBlock::SetStockId(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    CBlockBase::SetStockId(nFullCode);
    m_nStockId = nFullCode;
}

std::pair<int, int> CTxtBlock::NeighbourPositions() const
{
    // Found again each time: the stock table may have been replaced (the
    // sector package after a login), and a stock it does not hold still has
    // the stocks around its code as neighbours.
    const std::vector<CGoods*> stocks = GetDataTables().GetStocks();
    const long nShown = m_nStockId;
    const auto lower = std::lower_bound(stocks.begin(), stocks.end(), nShown,
                                        [](const CGoods* p, long n) { return FullCodeOf(p) < n; });
    const auto upper = std::upper_bound(lower, stocks.end(), nShown,
                                        [](long n, const CGoods* p) { return n < FullCodeOf(p); });
    // With 600000, 600004 and 600006 in the table, 600004 gives 0 and 2; 600005, which is not
    // held, gives 1 and 2. The first stock has -1 before it and the last has -1 after it.
    const int nBefore = static_cast<int>(lower - stocks.begin()) - 1;
    const int nAfter = upper == stocks.end() ? -1 : static_cast<int>(upper - stocks.begin());
    return {nBefore, nAfter};
}

void CTxtBlock::SwitchStock(long nFullCode)
{
    if (nFullCode == m_nStockId) return;
    SetStockId(nFullCode);
    Init();
    if (m_bLaidOut) SetRect(m_rcLayout.left, m_rcLayout.top, m_rcLayout.right, m_rcLayout.bottom);
    AddData();
    Redraw();
}

// m_strChosen is empty until a tab is clicked and again after a change of stock. RetryMissing
// compares this name to see whether its answer is still wanted.
CString CTxtBlock::DocumentName() const
{
    return F10DocumentName(m_nStockId, m_strChosen);
}

BOOL CTxtBlock::FetchF10Index()
{
    // The index of another stock must never show under this one.
    m_index = std::make_shared<const std::vector<F10IndexItem>>();
    GetWebLists().m_f10Index.Set({});
    if (FetchF10IndexInto(F10Session(), GetUrlList().GetWebServiceUrl(), m_nStockId, GetWebLists().m_f10Index) !=
        WebDownloadResult::Ok)
        return FALSE;
    m_index = GetWebLists().m_f10Index.Get();
    // Passing this as the sender makes FollowIndex ignore the screen's own announcement.
    AnnounceF10Index(static_cast<int>(m_nStockId), m_index, this);
    return TRUE;
}

void CTxtBlock::FollowIndex(const StoreChange& change)
{
    // pDetail carries no type; the matching key is what makes the cast below right, so only
    // changes under this stock's index key may get past here.
    if (change.pFrom == this || change.strKey != F10IndexKey(static_cast<int>(m_nStockId))) return;
    const auto* pIndex = static_cast<const F10IndexSnapshot*>(change.pDetail);
    if (!pIndex || !*pIndex) return;
    m_index = *pIndex;
    m_nIndexStock = static_cast<int>(m_nStockId);
    if (!m_bLaidOut) return;
    // The chosen document keeps its tab lit where the new list has it.
    LayoutTabs();
    if (!m_bHide && IsBlockShown(this))
        if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
}

void CTxtBlock::EnsureF10File(const CString& strName)
{
    // Inside the class the bare name means this method, so :: is needed to reach the free
    // function. The flag is kept because LoadF10Text passes it on together with the path.
    m_bNoAnswer = IsWebNoAnswer(::EnsureF10File(F10Session(), GetUrlList().GetWebServiceUrl(), strName, m_strPath));
}

void CTxtBlock::LoadF10Text()
{
    m_rawLines = ::LoadF10Text(m_strPath, m_bNoAnswer);
    m_lines.clear();
    // m_rawLines stays as it was read, so that SetRect can wrap it again for a new width without
    // loading the file.
    for (const CString& line : m_rawLines) SplitLine(m_lines, line, m_nLineWidth);
    m_scroll.SetRange(std::max(static_cast<int>(m_lines.size()), m_nLinesPerPage), m_nLinesPerPage);
    m_scroll.SetPos(0);
}

void CTxtBlock::AddData()
{
    CBlockBase::AddData();
    if (m_pQuote) m_pQuote->AddData();
    m_rawLines.clear();
    m_lines.clear();
    if (m_nStockId != m_nIndexStock) {
        // A fetch that failed (the web server down) is asked again the next
        // time the page asks for its data, so the tabs come back with it.
        m_nIndexStock = FetchF10Index() ? m_nStockId : 0;
        // The choice named a document of the former index; it must go before DocumentName is asked
        // below.
        m_strChosen.Empty();
        if (m_bLaidOut) LayoutTabs();
    }
    // The order matters: EnsureF10File fills m_strPath, LoadF10Text reads from it and NoteMissing
    // judges by it.
    EnsureF10File(DocumentName());
    LoadF10Text();
    NoteMissing();
    if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
}

BOOL CTxtBlock::IsMissing() const
{
    return m_nIndexStock != m_nStockId || m_strPath.IsEmpty();
}

// Arms or clears m_retry, which OnTimer asks whether a retry is due.
void CTxtBlock::NoteMissing()
{
    if (IsMissing()) m_retry.Failed();
    else m_retry.Clear();
}

void CTxtBlock::RetryMissing()
{
    // m_bRetrying is cleared in the posted call, so a second worker cannot start before the answer
    // of the first has been handled.
    if (m_bRetrying || !IsMissing()) return;
    // The worker of the last retry has ended (its answer came back).
    if (m_retryWorker.joinable()) m_retryWorker.join();
    const int nStock = m_nStockId;
    const BOOL bIndex = m_nIndexStock != nStock;
    const BOOL bDocument = m_strPath.IsEmpty();
    const CString strName = DocumentName();
    const CString strBase = GetUrlList().GetWebServiceUrl();
    m_bRetrying = TRUE;
    // On a worker: a server that hangs must not hold the screen while it
    // is asked again.
    m_retryWorker = std::thread([this, nStock, bIndex, bDocument, strName, strBase] {
        CHttpSession session;
        SetShortWaits(session);
        session.SetAbortFlag(&m_nAbort);
        CWebList<F10IndexItem> index;
        const BOOL bIndexCame = bIndex && FetchF10IndexInto(session, strBase, nStock, index) == WebDownloadResult::Ok;
        CString strPath;
        // NetFailed fills in when no document was asked for; the posted call uses the result only
        // if bDocument is set.
        const WebDownloadResult document = bDocument && !m_nAbort ? ::EnsureF10File(session, strBase, strName, strPath)
                                                                  : WebDownloadResult::NetFailed;
        const BOOL bDocumentCame = bDocument && document == WebDownloadResult::Ok;
        // What the screen says meanwhile follows the last answer: none, or
        // that there is no such document.
        const BOOL bNoAnswer = IsWebNoAnswer(document);
        std::vector<F10IndexItem> items = *index.Get();
        // The worker changes neither m_index nor the lines itself; it packs its answer into this
        // call. The call is mutable so that it can move items out.
        m_uiCalls.PostCall([this, nStock, bIndexCame, bDocument, bDocumentCame, bNoAnswer, strName, strPath,
                            items = std::move(items)]() mutable {
            m_bRetrying = FALSE;
            // Another stock since: its own request for data has decided.
            if (nStock != m_nStockId) return;
            // The index may have come another way meanwhile, through FollowIndex or AddData; then
            // this copy is dropped.
            if (bIndexCame && m_nIndexStock != nStock) {
                GetWebLists().m_f10Index.Set(std::move(items));
                m_index = GetWebLists().m_f10Index.Get();
                m_nIndexStock = nStock;
                if (m_bLaidOut) LayoutTabs();
                AnnounceF10Index(nStock, m_index, this);
            }
            // Taken only if the document is still missing and still the one asked for: after a
            // click on another tab during the wait the names differ, and the answer is dropped.
            if (bDocument && m_strPath.IsEmpty() && strName == DocumentName()) {
                if (bDocumentCame) m_strPath = strPath;
                m_bNoAnswer = bNoAnswer;
                LoadF10Text();
            }
            NoteMissing();
            if (CBlockHost* pHost = GetBlockHost()) pHost->Invalidate(nullptr);
        });
    });
}

// The quote strip's request stays standing; the screen has none of its own.
void CTxtBlock::RemoveData() {}

void CTxtBlock::Data(BOOL bDraw)
{
    if (m_pQuote) m_pQuote->Data(bDraw);
}

void CTxtBlock::OnTimer()
{
    if (m_bHide) return;
    // What failed comes by itself while the screen shows.
    if (m_retry.TakeDue()) RetryMissing();
    if (!m_pQuote) return;
    CBlockDC dc;
    if (dc) m_pQuote->Draw(dc, TRUE);
}

void CTxtBlock::LayoutTabs()
{
    const auto index = m_index;
    const int m = static_cast<int>(index->size());
    const int l = m_rcLayout.left, t = m_rcLayout.top;
    for (int i = 0; i < 16; ++i) {
        F10Tab& tab = m_tabs[i];
        const int c = i % 8, row = i / 8;
        // At a width of 1920 from 0 a tenth is 192 and a tab 136, so the first tab starts at 416
        // and the eighth at 1368, ending before 1536, where the last two tenths begin.
        const int x = l + 2 * m_nTenth + m_nTenth / 6 + m_nTabWidth * c;
        // Neighbouring tabs overlap by one pixel, side by side and between the two rows, so their
        // frames fall on one line.
        tab.rc = CRect(x, row ? t + 39 : t + 10, x + m_nTabWidth + 1, row ? t + 70 : t + 40);
        if (i < m) {
            tab.strTitle = FieldText((*index)[i].szTitle);
            tab.strFile = FieldText((*index)[i].szFile);
        } else {
            tab.strTitle.Empty();
            tab.strFile.Empty();
        }
        // The chosen document keeps its tab lit however the tabs are laid
        // out again (a new size, the page taken back from the back history).
        tab.nSelected = !m_strChosen.IsEmpty() && tab.strFile == m_strChosen;
    }
}

void CTxtBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rcLayout = CRect(left, top, right, bottom);
    m_bLaidOut = TRUE;
    const short W = static_cast<short>(right - left), H = static_cast<short>(bottom - top);
    CBlockHost* pHost = GetBlockHost();
    const CSize size = pHost ? pHost->GetCharSize(FALSE) : CSize(8, 16);
    m_nCharWidth = std::max<int>(1, size.cx);
    m_nLineHeight = std::max<int>(1, size.cy);
    // For a height of 1000 and a line height of 16 this is 916 / 17 = 53, less 1 makes 52.
    m_nLinesPerPage = std::max(2, (H - 84) / (m_nLineHeight + 1) - 1);
    // Leads to the characters in a line, about three quarters of the width: 1920 with characters 8
    // wide gives 180 - 35 + 30 = 175.
    const int V = (3 * W) / (4 * m_nCharWidth) - 35;
    m_nLineWidth = std::max(2, V + 30);
    m_rcText = CRect(left, top + 84 + top + 4, right, bottom);
    const int nScreen = pHost ? 1920 : 1920;
    const int nOffset = nScreen > 1280 ? 0 : std::max(0, (W - m_nLineWidth * m_nCharWidth) / 2);
    m_rcText.left += nOffset;
    m_rcText.right -= nOffset;
    m_nTenth = (right - left) / 10;
    m_nTabWidth = (6 * m_nTenth - m_nTenth / 3) / 8;
    if (m_pQuote) m_pQuote->SetRect(left, top + 36, 2 * m_nTenth, top + 88);
    LayoutTabs();
    m_scroll.SetRect(right - 21, m_rcText.top - top, right, bottom);
    m_lines.clear();
    for (const CString& line : m_rawLines) SplitLine(m_lines, line, m_nLineWidth);
    m_scroll.SetRange(std::max(static_cast<int>(m_lines.size()), m_nLinesPerPage), m_nLinesPerPage);
    m_scroll.SetPos(0);
    // The same start as nx below plus one tab width, so the buttons stand 2 pixels to the right of
    // the name boxes.
    const int x0 = left + m_nTenth / 6 + 8 * m_nTenth + m_nTabWidth + 2;
    m_rcUp = CRect(x0, top + 14, x0 + 20, top + 34);
    m_rcDown = CRect(x0, top + 44, x0 + 20, top + 64);
    m_btnUp.SetRect(m_rcUp.left, m_rcUp.top, m_rcUp.right, m_rcUp.bottom);
    m_btnDown.SetRect(m_rcDown.left, m_rcDown.top, m_rcDown.right, m_rcDown.bottom);
    const int nx = left + 8 * m_nTenth + m_nTenth / 6;
    m_rcName1 = CRect(nx, 46, nx + m_nTabWidth, 76);
    m_rcName2 = CRect(nx, 71, nx + m_nTabWidth, 102);
}

void CTxtBlock::Redraw()
{
    CBlockDC dc;
    if (dc) Draw(dc, FALSE);
}

void CTxtBlock::Draw(CDC* pDC, BOOL bErase)
{
    if (m_bHide || !pDC) return;
    DrawOffScreen(pDC, CRect(0, m_rect.top, m_rect.right, m_rect.bottom), [&](CDC* dc) {
        CBlockBase::Draw(dc, bErase);
        dc->SetBkMode(TRANSPARENT);
        const int l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
        dc->FillSolidRect(l, b - 1, r - l, 1, RGB(170, 0, 1));
        CRect rcHead(l, t, r, 120);
        dc->FillSolidRect(&rcHead, RGB(30, 30, 30));
        CBrush frame(RGB(72, 72, 72));
        dc->FrameRect(&rcHead, &frame);
        for (const CRect& band : {CRect(l, t, 2 * m_nTenth, 120), CRect(2 * m_nTenth - 1, t, 8 * m_nTenth, 120),
                                  CRect(8 * m_nTenth - 1, t, 10 * m_nTenth, 120)})
            dc->FrameRect(&band, &frame);
        // The name boxes: the stocks just before and just after the shown one.
        const std::vector<CGoods*> stocks = GetDataTables().GetStocks();
        // NeighbourPositions takes the table anew, so its positions are checked against this copy;
        // -1, for no neighbour, fails the check too. A name filling all 8 bytes needs no
        // terminator, as strnlen stops there.
        const auto name = [&](int nAt) {
            if (nAt < 0 || nAt >= static_cast<int>(stocks.size())) return CString("---");
            return CString(std::string(stocks[nAt]->m_szName, strnlen(stocks[nAt]->m_szName, 8)));
        };
        const auto [nBefore, nAfter] = NeighbourPositions();
        dc->FrameRect(&m_rcName1, &frame);
        dc->FrameRect(&m_rcName2, &frame);
        dc->SetTextColor(RGB(255, 255, 255));
        DrawWhole(dc, name(nBefore), m_rcName1, FACE_NAME);
        DrawWhole(dc, name(nAfter), m_rcName2, FACE_NAME);
        CBrush tabFrame(RGB(81, 255, 254));
        for (F10Tab& tab : m_tabs) {
            dc->FrameRect(&tab.rc, &tabFrame);
            dc->SetTextColor(tab.nSelected ? RGB(0, 249, 249) : RGB(182, 182, 182));
            DrawWhole(dc, tab.strTitle.IsEmpty() ? CString("--") : tab.strTitle, tab.rc,
                      tab.nSelected ? FACE_TAB_BOLD : FACE_TAB);
        }
        m_btnDown.Draw(dc);
        m_btnUp.Draw(dc);
        CBlockHost* pHost = GetBlockHost();
        CFont* pOld = pHost ? dc->SelectObject(pHost->GetFont(VIEW_FONT_ALT_VALUE)) : nullptr;
        dc->SetTextColor(RGB(255, 255, 80));
        if (!m_lines.empty() && IsF10Notice(m_lines[0])) {
            DrawBlockText(dc, m_lines[0], m_rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
            // Rows below the header, at least as far apart as the text font is high.
            const int nPitch = std::max<int>(m_nLineHeight + 2, dc->GetTextExtent("天").cy + 2);
            const int nTop = std::max<int>(m_rcText.top, 122);
            const int nFirst = m_scroll.GetPos();
            const int nEnd = std::min(static_cast<int>(m_lines.size()), nFirst + m_nLinesPerPage);
            for (int i = nFirst; i < nEnd; ++i) {
                const int y = nTop + nPitch * (i - nFirst);
                // nPitch can be larger than the line height SetRect counted the page with, so a
                // row that would cross the bottom ends the loop.
                if (y + nPitch > m_rect.bottom) break;
                CRect rc(m_rcText.left + 20, y, m_rcText.right - 22, y + nPitch);
                dc->DrawText(m_lines[i], &rc, DT_VCENTER | DT_SINGLELINE);
            }
        }
        if (pOld) dc->SelectObject(pOld);
        m_scroll.Draw(dc);
        if (m_pQuote) m_pQuote->Draw(dc, bErase);
    });
}

CFont* CTxtBlock::BoxFont(int nFace, int nHeight)
{
    CFont& font = m_boxFonts[{nFace, nHeight}];
    // The map entry appears without a handle at the first use of a face and height; later calls
    // find the font made.
    if (!font.GetSafeHandle()) {
        // The tabs: 新宋体 half as wide as high; the names: the bold System face.
        if (nFace == FACE_NAME)
            font.CreateFont(nHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "System");
        else
            font.CreateFont(nHeight, nHeight / 2, 0, 0, nFace == FACE_TAB_BOLD ? 700 : 500, 0, 0, 0, GB2312_CHARSET, 0,
                            0, 0, 2, "新宋体");
    }
    return &font;
}

void CTxtBlock::DrawWhole(CDC* pDC, const CString& strText, const CRect& rc, int nFace)
{
    const int nRoom = rc.Width() - 4, nRoomHigh = rc.Height() - 2;
    const UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // Two lines parted at the whole character nearest the middle.
    const CString strFirst = CutGbkText(strText, (strText.GetLength() + 1) / 2);
    const CString strSecond = strText.Mid(strFirst.GetLength());
    // The device context keeps none of these faces selected: they go with
    // the screen, the context may outlive it.
    const int nSaved = pDC->SaveDC();
    const auto drawOnOneLine = [&](int nHeight) {
        pDC->SelectObject(BoxFont(nFace, nHeight));
        if (pDC->GetTextExtent(strText).cx > nRoom) return false;
        DrawBlockText(pDC, strText, rc, nFormat);
        return true;
    };
    const auto drawOnTwoLines = [&](int nHeight) {
        pDC->SelectObject(BoxFont(nFace, nHeight));
        const CSize first = pDC->GetTextExtent(strFirst), second = pDC->GetTextExtent(strSecond);
        const int cy = std::max(first.cy, second.cy);
        if (strSecond.IsEmpty() || std::max(first.cx, second.cx) > nRoom || 2 * cy > nRoomHigh) return false;
        const int nMid = rc.top + rc.Height() / 2;
        DrawBlockText(pDC, strFirst, CRect(rc.left, nMid - cy, rc.right, nMid), nFormat);
        DrawBlockText(pDC, strSecond, CRect(rc.left, nMid, rc.right, nMid + cy), nFormat);
        return true;
    };
    bool bDrawn = false;
    // One line from height 16 down to 11 is tried before two lines from 16 down, so a low single
    // line wins over a higher pair. If neither fits, no text is drawn.
    for (int nHeight = BOX_FACE_HEIGHT; !bDrawn && nHeight >= BOX_FACE_LEAST_HEIGHT; --nHeight) bDrawn = drawOnOneLine(nHeight);
    for (int nHeight = BOX_FACE_HEIGHT; !bDrawn && nHeight >= BOX_FACE_LEAST_HEIGHT; --nHeight) bDrawn = drawOnTwoLines(nHeight);
    pDC->RestoreDC(nSaved);
}

BOOL CTxtBlock::SetButtonLooks(int nUp, int nDown)
{
    // MouseMove comes here again and again; unchanged looks cost no painting. 0 is normal, 1
    // pressed, 2 released and 3 hover.
    if (m_btnUp.m_nState == nUp && m_btnDown.m_nState == nDown) return FALSE;
    m_btnUp.m_nState = nUp;
    m_btnDown.m_nState = nDown;
    CBlockDC dc;
    if (dc) {
        m_btnUp.Draw(dc);
        m_btnDown.Draw(dc);
    }
    return TRUE;
}

void CTxtBlock::ShowStockAt(int nIndex)
{
    const std::vector<CGoods*> stocks = GetDataTables().GetStocks();
    // The -1 of NeighbourPositions ends here, so at either end of the table a button changes its
    // look and nothing else.
    if (nIndex < 0 || nIndex >= static_cast<int>(stocks.size())) return;
    const long nFull = FullCodeOf(stocks[nIndex]);
    if (nFull == m_nStockId) return;
    SetStockId(nFull);
    Init();
    if (m_bLaidOut) SetRect(m_rcLayout.left, m_rcLayout.top, m_rcLayout.right, m_rcLayout.bottom);
    AddData();
    Redraw();
}

int CTxtBlock::KeyDown(UINT nChar)
{
    // Page Up, Home and Up act as a release just inside the up button, so they lead to the stock
    // before, not through the text; Page Down, End and Down lead to the one after.
    if (nChar == 33 || nChar == 36 || nChar == 38) LButtonUp(CPoint(m_rcUp.left + 2, m_rcUp.top + 2));
    if (nChar == 34 || nChar == 35 || nChar == 40) LButtonUp(CPoint(m_rcDown.left + 2, m_rcDown.top + 2));
    return CBlockBase::KeyDown(nChar);
}

void CTxtBlock::AppendContextMenu(CMenuEx* pMenu, CPoint pt)
{
    if (!pMenu) return;
    pMenu->AppendOwnerDrawItem(0, 34000, "上一页");
    pMenu->AppendOwnerDrawItem(0, 34001, "下一页");
    pMenu->AppendOwnerDrawItem(0, 34002, "最前一页");
    pMenu->AppendOwnerDrawItem(0, 34003, "最后一页");
}

int CTxtBlock::OnContextCommand(UINT nID)
{
    // Stands in the order of the ids in AppendContextMenu: 34002 gives key 36, which KeyDown
    // handles.
    static const UINT keys[] = {33, 34, 36, 35};
    if (nID < 34000 || nID > 34003) return 0;
    return KeyDown(keys[nID - 34000]);
}

void CTxtBlock::LButtonDown(CPoint pt)
{
    if (m_scroll.LButtonDown(pt) || m_scroll.GetRect().PtInRect(pt)) {
        Redraw();
        return;
    }
    if (m_rcUp.PtInRect(pt) || m_rcDown.PtInRect(pt)) {
        SetButtonLooks(m_rcUp.PtInRect(pt) ? 1 : 0, m_rcDown.PtInRect(pt) ? 1 : 0);
        return;
    }
    if (pt.x >= 2 * m_nTenth && pt.x <= 8 * m_nTenth && pt.y >= m_rect.top && pt.y <= 120) {
        if (m_bLaidOut) SetRect(m_rcLayout.left, m_rcLayout.top, m_rcLayout.right, m_rcLayout.bottom);
        const int m = std::min<int>(16, static_cast<int>(m_index->size()));
        for (int i = 0; i < m; ++i) {
            if (!m_tabs[i].rc.PtInRect(pt)) continue;
            m_strChosen = m_tabs[i].strFile;
            RemoveData();
            AddData();
            // For an index already held AddData does not lay the tabs out, so the lit tab is moved
            // here.
            for (int j = 0; j < m; ++j) m_tabs[j].nSelected = j == i;
            Redraw();
            break;
        }
    }
}

void CTxtBlock::LButtonUp(CPoint pt)
{
    // A release on a button shows its released look first.
    if (m_rcUp.PtInRect(pt) || m_rcDown.PtInRect(pt))
        SetButtonLooks(m_rcUp.PtInRect(pt) ? 2 : 0, m_rcDown.PtInRect(pt) ? 2 : 0);
    const auto [nStockBefore, nStockAfter] = NeighbourPositions();
    if (m_rcUp.PtInRect(pt) || m_rcName1.PtInRect(pt)) ShowStockAt(nStockBefore);
    else if (m_rcDown.PtInRect(pt) || m_rcName2.PtInRect(pt)) ShowStockAt(nStockAfter);
    // Read after a possible change of stock, whose SetRect puts the bar to 0 and which has redrawn
    // already; only a move by the bar itself counts here.
    const int nScrollBefore = m_scroll.GetPos();
    m_scroll.LButtonUp(pt);
    if (m_scroll.GetPos() != nScrollBefore) Redraw();
}

void CTxtBlock::MouseMove(CPoint pt)
{
    // The hand over the tabs, the buttons (in their hover look) and the name
    // boxes; the arrow elsewhere, both buttons in their normal look.
    const BOOL bTabs = pt.x >= 2 * m_nTenth && pt.x <= 8 * m_nTenth && pt.y >= m_rect.top && pt.y <= 84;
    const BOOL bUp = m_rcUp.PtInRect(pt), bDown = m_rcDown.PtInRect(pt);
    const BOOL bHand = bTabs || bUp || bDown || m_rcName1.PtInRect(pt) || m_rcName2.PtInRect(pt);
    if (bHand)
        if (CBlockHost* pHost = GetBlockHost()) pHost->SetMouseCursor(HAND_CURSOR);
    // A button held down keeps its pressed look while the pointer stays on it; otherwise the first
    // small move would turn it to the hover look.
    if (!(bUp && m_btnUp.m_nState == 1) && !(bDown && m_btnDown.m_nState == 1)) SetButtonLooks(bUp ? 3 : 0, bDown ? 3 : 0);
    const int nBefore = m_scroll.GetPos();
    m_scroll.MouseMove(pt);
    if (m_scroll.IsDragging() && m_scroll.GetPos() != nBefore) Redraw();
}

int CTxtBlock::MouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Two lines a turn; a delta of 0 counts as down.
    m_scroll.SetPos(m_scroll.GetPos() + (zDelta <= 0 ? 2 : -2));
    Redraw();
    return CBlockBase::MouseWheel(nFlags, zDelta, pt);
}
