/*
 * Lets the user choose from a two-level list of tags and, in mode 0, sends the choice to the web
 * server. Init reads the list from a local file, then downloads the user's configuration and marks
 * the tags it names. Painting works out the rectangles of the tags as it goes, and clicks and tips
 * are tested against them, so they depend on the last paint. In the other modes several tags can
 * be chosen and the OK button does nothing.
 */
#include "news/MyColumnBlock.h"

#include "net/AppSession.h"
#include "news/MyColumnConfig.h"
#include "news/TagPopupParts.h"
#include "news/UrlList.h"
#include "news/WebContent.h"
#include "news/WebDownload.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/HttpClient.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"

namespace {

constexpr COLORREF COLUMN_WHITE = RGB(255, 255, 255);
constexpr COLORREF COLUMN_TITLE_GREY = RGB(122, 122, 122);
constexpr COLORREF COLUMN_LEFT_FILL = RGB(30, 30, 30);
constexpr COLORREF COLUMN_TEXT = RGB(192, 192, 192);
constexpr COLORREF COLUMN_LINE = RGB(73, 73, 73);

void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
}

// The exchanges run on the user-interface thread: they are kept short.
CHttpSession MakeSession()
{
    CHttpSession session("My Session");
    session.SetConnectRetries(0);
    session.SetConnectTimeout(5000);
    session.SetReceiveTimeout(10000);
    return session;
}

}  // namespace

CMyColumnBlock::CMyColumnBlock() : m_strListPath(WEB_F9LIST_LOCAL), m_strServer(BUILTIN_WEB_SERVER) {}

CMyColumnBlock::~CMyColumnBlock() = default;

void CMyColumnBlock::Init()
{
    Buttons().SetImages();
    // The pictures follow the mode, so m_nMode must be set before Init.
    m_imgChosen.LoadResource(m_nMode == 0 ? 466 : 415);
    m_imgEmpty.LoadResource(m_nMode == 0 ? 467 : 416);
    if (!m_font.GetSafeHandle()) m_font.CreateFont(14, 0, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, "宋体");
    m_nTitleHeight = 25;
    // A user or template set before Init is kept; only empty ones are filled in. This has to
    // precede LoadTags, which puts the user into the configuration's address.
    if (m_strUser.IsEmpty()) m_strUser = GetAppSession().m_strUser;
    if (m_strChoiceTemplate.IsEmpty()) m_strChoiceTemplate = GetUrlList().GetWebUrl(MY_COLUMN_URL_NAME);
    LoadTags();
    CBlockBase::Init();
}

void CMyColumnBlock::LoadTags()
{
    std::string xml;
    std::vector<F9TagItem> tags;
    // A list that does not parse keeps the tags and flags held, and no
    // configuration is fetched.
    if (!ReadWholeFile(m_strListPath, xml) || !ParseF9Tags(xml, tags)) return;
    // Choices that came with the list file are dropped. The marks are set below from the ids held
    // for the user.
    for (F9TagItem& tag : tags) tag.m_nChosen = 0;
    m_tags = std::move(tags);
    FetchUserConfig(MyColumnConfigAddress(m_strServer, m_strUser), m_nMode);
    // Comes after the fetch, which fills in the ids.
    MarkTagsByIdList(m_tags, m_strChosenIds);
}

void CMyColumnBlock::FetchUserConfig(const CString& strAddress, int nMode)
{
    // The local copy is the last download only.
    DeleteFile(MY_COLUMN_CONFIG_LOCAL);
    MakeSureDirectoryPathExists(MY_COLUMN_CONFIG_LOCAL);
    std::string xml;
    // A failure leaves the tree without marks and says nothing.
    if (DownloadWebFile(MakeSession(), strAddress, MY_COLUMN_CONFIG_LOCAL, &xml) != WebDownloadResult::Ok) return;
    // The tag id read here goes into the address that the OK button sends later.
    ReadMyColumnIds(xml, nMode, m_strTagId, m_strChosenIds);
}

void CMyColumnBlock::SetRect(int left, int top, int right, int bottom)
{
    CBlockBase::SetRect(left, top, right, bottom);
    m_rect.SetRect(left, top, right, bottom);
    Buttons().Place(left, top, right, bottom);
}

TagPopupButtons CMyColumnBlock::Buttons()
{
    // The result only points at this block's members, so work done through it acts on the block's
    // own buttons and rectangles. It must not outlive the block.
    return {&m_btnClose, &m_btnOK, &m_btnCancel, &m_rcClose, &m_rcOK, &m_rcCancel};
}

void CMyColumnBlock::Draw(CDC* pDC, BOOL)
{
    if (!pDC) return;
    // Starts at the origin and not at the block's corner, because DrawTags uses fixed positions
    // such as x 10 and y 55.
    const CRect rcBitmap(0, 0, m_rect.right, m_rect.bottom);
    DrawOffScreen(pDC, rcBitmap, [&](CDC* dc) {
        dc->FillSolidRect(&rcBitmap, RGB(0, 0, 0));
        Paint(dc);
    });
}

void CMyColumnBlock::Paint(CDC* pDC)
{
    const CRect& r = m_rect;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(COLUMN_WHITE);
    CFont* pOldFont = m_font.GetSafeHandle() ? pDC->SelectObject(&m_font) : nullptr;
    pDC->FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), COLUMN_WHITE);
    const CRect rcTitle(r.left, r.top + 1, r.right, r.top + 24);
    pDC->FillSolidRect(&rcTitle, COLUMN_TITLE_GREY);
    CString strFirst;
    // The title names only the first chosen tag in list order, even when several are chosen. With
    // none, the brackets stay empty.
    for (const F9TagItem& tag : m_tags) {
        if (tag.m_nChosen) {
            strFirst = tag.m_strName;
            break;
        }
    }
    CString strTitle;
    strTitle.Format(" 当前定制的栏目 [%s]", strFirst.GetString());
    CRect rcText = rcTitle;
    pDC->DrawText(strTitle, &rcText, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    pDC->FillSolidRect(CRect(r.left, r.top + 24, r.right, r.top + 25), COLUMN_WHITE);
    pDC->FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), COLUMN_WHITE);
    pDC->FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), COLUMN_WHITE);
    pDC->FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), COLUMN_WHITE);
    DrawTags(pDC);
    Buttons().Draw(pDC);
    if (pOldFont) pDC->SelectObject(pOldFont);
}

void CMyColumnBlock::DrawTags(CDC* pDC)
{
    const int L = m_rect.left;
    const int T = m_rect.top;
    const int R = m_rect.right;
    pDC->SetTextColor(COLUMN_TEXT);
    m_rcTagColumn.SetRect(L + 1, T + 25, 100, m_rect.bottom - 2);
    pDC->FillSolidRect(&m_rcTagColumn, COLUMN_LEFT_FILL);
    CPen pen(PS_SOLID, 1, COLUMN_LINE);
    CPen* pOldPen = pDC->SelectObject(&pen);
    Line(pDC, L + 1, m_nTitleHeight + 25, R - 1, m_nTitleHeight + 25);

    std::vector<F9TagItem>& tags = m_tags;
    int y = 55;
    for (F9TagItem& top : tags) {
        if (top.m_nLevel != 0) continue;
        const BOOL bDouble = IsDoubleTagRow(tags, top);
        const int h = bDouble ? 60 : 30;
        // Centres a picture 10 high in the row: at y 55 a single row of 30 gives 65, a double row
        // of 60 gives 80.
        const int yIcon = y + h / 2 - 5;
        // Top-level columns carry no option picture.
        if (top.m_nParentId != 0) (top.m_nChosen ? m_imgChosen : m_imgEmpty).Draw(pDC, 10, yIcon);
        top.m_rcIcon.SetRect(10, yIcon, 25, yIcon + 10);
        top.m_rcText.SetRect(25, y, 100, y + h);
        pDC->DrawText(top.m_strName, &top.m_rcText, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        Line(pDC, L + 1, y + h, R - 1, y + h);
        int j = 0;
        for (F9TagItem& sub : tags) {
            if (sub.m_nParentId != top.m_nId || &sub == &top) continue;
            // The count starts at 1 and rises only for tags of this parent, so others in the list
            // leave no gap. The call also sets the tag's text rectangle, which the drawing below
            // uses.
            const int x = PlaceSubTag(sub, 0, y, h, bDouble, ++j);
            pDC->DrawText(sub.m_strName, &sub.m_rcText, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
            (sub.m_nChosen ? m_imgChosen : m_imgEmpty).Draw(pDC, x - 20, sub.m_rcText.top + 10);
        }
        y += h;
    }
    // The pen is local and must leave the device context before it is destroyed.
    pDC->SelectObject(pOldPen);
}

void CMyColumnBlock::HoverButtons(CPoint pt)
{
    Buttons().Hover(m_pOwnerWnd, pt);
}

void CMyColumnBlock::LButtonDown(CPoint pt)
{
    HoverButtons(pt);
}

void CMyColumnBlock::MouseMove(CPoint pt)
{
    HoverButtons(pt);
}

int CMyColumnBlock::MouseWheel(UINT, short, CPoint)
{
    return TRUE;
}

void CMyColumnBlock::OnTimer() {}

int CMyColumnBlock::GetTipLines(int x, int y, std::vector<CString>* pLines)
{
    const std::vector<F9TagItem>& tags = m_tags;
    for (size_t i = 0; i < tags.size(); ++i) {
        // The first tag under the point wins. Without one, m_nTipIndex keeps its last value.
        if (!tags[i].m_rcText.PtInRect(CPoint(x, y))) continue;
        m_nTipIndex = static_cast<int>(i);
        if (pLines) pLines->push_back(tags[i].m_strScript);
        return TRUE;
    }
    return FALSE;
}

void CMyColumnBlock::CloseOwner()
{
    // Posted and not sent, so the window closes only after the running mouse handler has returned.
    if (m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd()) m_pOwnerWnd->PostMessage(WM_CLOSE);
}

void CMyColumnBlock::Redraw()
{
    CDC* pDC = m_pOwnerWnd && m_pOwnerWnd->GetSafeHwnd() ? m_pOwnerWnd->GetDC() : nullptr;
    if (!pDC) return;
    Draw(pDC, TRUE);
    m_pOwnerWnd->ReleaseDC(pDC);
}

void CMyColumnBlock::LButtonUp(CPoint pt)
{
    if (m_rcClose.PtInRect(pt) || m_rcCancel.PtInRect(pt)) {
        CloseOwner();
        return;
    }
    std::vector<F9TagItem>& tags = m_tags;
    if (m_rcOK.PtInRect(pt)) {
        // Only mode 0 has a choice to send; otherwise the window stays open.
        if (m_nMode != 0) return;
        for (const F9TagItem& tag : tags) {
            // With no tag chosen, OK neither sends anything nor closes the window.
            if (!tag.m_nChosen) continue;
            const CString strAddress =
                MyColumnChoiceAddress(m_strChoiceTemplate, m_strServer, m_strTagId, m_strUser, tag.m_nId);
            CString strHost, strPath;
            SplitChoiceAddress(strAddress, strHost, strPath);
            // Returns only after the user has dismissed the verdict's message box, so the close
            // request comes after it.
            SendChoice(strPath, strHost, 80);
            CloseOwner();
        }
        return;
    }
    // The top-level names are drawn in this strip, so clicks on them choose nothing.
    if (m_rcTagColumn.PtInRect(pt)) return;
    for (F9TagItem& tag : tags) {
        if (!tag.m_rcText.PtInRect(pt) && !tag.m_rcIcon.PtInRect(pt)) continue;
        // Mode 0 allows one choice: all flags are cleared first, so clicking the chosen tag again
        // leaves it chosen. In other modes each click flips its own tag.
        if (m_nMode == 0) {
            for (F9TagItem& other : tags) other.m_nChosen = 0;
            tag.m_nChosen = 1;
        } else {
            tag.m_nChosen = !tag.m_nChosen;
        }
    }
    Redraw();
    CBlockBase::LButtonUp(pt);
}

void CMyColumnBlock::SendChoice(const CString& strPath, const CString& strHost, int nPort)
{
    // An empty host is a failed connection, which shows nothing.
    if (strHost.IsEmpty()) return;
    // A host that names its port keeps it.
    CString strOrigin = "http://" + strHost;
    if (strHost.Find(':') < 0) strOrigin.AppendFormat(":%d", nPort);
    CHttpRequest request;
    if (!request.Open(MakeSession(), strOrigin + strPath)) return;
    std::string reply;
    char buffer[1024];
    int n;
    // Stops at the end of the reply, on an error, or once 1023 bytes are held. Two reads of 600
    // make 1200, which is cut to 1023 below.
    while ((n = request.Read(buffer, sizeof(buffer) - 1)) > 0 && reply.size() < sizeof(buffer) - 1) {
        reply.append(buffer, n);
    }
    // A reply that broke off is not judged, so the user sees neither verdict.
    if (n < 0 || request.IsFailed()) return;
    if (reply.size() > sizeof(buffer) - 1) reply.resize(sizeof(buffer) - 1);
    // The message box waits for the user, so the connection is closed first and not held open
    // meanwhile.
    request.Close();
    AfxMessageBox(IsChoiceAccepted(reply) ? "定制成功" : "定制失败");
}
