/*
 * Gives the block tests a main view to run against and a way to examine the text they draw. While
 * a TestHost lives it is normally the registered block host, so blocks paint into its backing
 * image with its fonts, and their requests pile up in its public members for a test to read.
 * DrawnTexts hooks the global text recorder and fills six parallel vectors, one entry in each for
 * a text drawn, so one index reads across all of them. InkSpan and InkBox turn a recorded
 * rectangle, the measured size and the format flags into the place the text covers, and the
 * overlap and overflow checks compare those places.
 */
#include "BlockTestHost.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "blocks/BlockBase.h"
#include "blocks/ColumnSetupDlg.h"
#include "blocks/QuoteCell.h"
#include "net/QuoteSocket.h"
#include "platform/Controls.h"
#include "platform/Dc.h"
#include "platform/Dialog.h"
#include "platform/Fonts.h"
#include "platform/Gbk.h"
#include "QtTestApp.h"

namespace blocktest {

void EnsureApp()
{
    testsupport::EnsureQtApp("blocks_test");
}

void AddFirstOfferedColumn(CDialog* pDialog)
{
    auto* pShown = static_cast<CListBox*>(pDialog->GetDlgItem(CColumnSetupDlg::IDC_SHOWN));
    auto* pAvailable = static_cast<CListBox*>(pDialog->GetDlgItem(CColumnSetupDlg::IDC_AVAILABLE));
    if (pShown && pAvailable && pAvailable->GetCount() > 0) {
        pShown->SetCurSel(0);
        pAvailable->SetCurSel(0);
        static_cast<CButton*>(pDialog->GetDlgItem(CColumnSetupDlg::IDC_ADD))->Click();
    }
    // Ends with OK even when a list is missing or nothing is offered, so a modal run of the dialog
    // does not wait for input.
    pDialog->EndDialog(IDOK);
}

namespace {

struct FontSpec
{
    // Slot in TestHost::m_fonts. The constructor uses it unchecked, so it must stay below
    // VIEW_FONT_COUNT.
    int nIndex;
    const char* pszFace;
    // Negative, which CreateFont takes as the character height; a positive value would mean the
    // cell height with its internal leading.
    int nHeight;
    int nWeight;
};

// The view's font table at the size class of a 700-800 pixel client (B 14, L 25).
const FontSpec kFonts[] = {
    {0, "ARIAL", -16, 700},   {1, "ARIAL", -16, 400},  {2, "宋体", -14, 400},
    {7, "Arial", -16, 400},   {16, "ARIAL", -16, 400}, {18, "楷体_GB2312", -25, 500},
    {19, "Times New Roman", -25, 500}, {20, "Times New Roman", -23, 500}, {26, "新宋体", -14, 700},
    {29, "ARIAL", -12, 200},
};

// The cell is as wide as the larger of a digit and half a Chinese character. Two Chinese
// characters span four half-width cells, so their extent is divided by 4 and rounded up: 28 gives
// 7, 29 gives 8. The digits font is still selected on return, which is fine for the callers
// because their DC is a local that goes before the fonts do.
CSize MeasureCell(CDC& dc, CFont& chinese, CFont& digits)
{
    dc.SelectObject(&chinese);
    const CSize two = dc.GetTextExtent("天亿");
    dc.SelectObject(&digits);
    const CSize zero = dc.GetTextExtent("0", 1);
    return CSize(std::max<int>((two.cx + 3) / 4, zero.cx), std::max(two.cy, zero.cy));
}

}  // namespace

TestHost::TestHost(int cx, int cy, CQuoteSocket* pSocket) : m_image(cx, cy), m_pSocket(pSocket)
{
    // Qt needs its application object before a font can be created or measured, so this comes
    // first.
    EnsureApp();
    InstallFontSubstitutions();
    // A socket passed in is only borrowed and must outlive its use here; one made here is owned by
    // m_ownSocket and goes with the host.
    if (!m_pSocket) {
        m_ownSocket = std::make_unique<CQuoteSocket>();
        m_pSocket = m_ownSocket.get();
    }
    for (const FontSpec& f : kFonts)
        m_fonts[f.nIndex].CreateFont(f.nHeight, 0, 0, 0, f.nWeight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, f.pszFace);
    // Slots that kFonts leaves out get a plain Arial, so GetFont has a font to hand out for
    // indexes the table does not name.
    for (int i = 0; i < VIEW_FONT_COUNT; ++i)
        if (!m_fonts[i].GetSafeHandle()) m_fonts[i].CreateFont(-14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // Measuring on a memory DC of its own leaves the image untouched and does not count in m_nDCs.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    m_sizeChar = MeasureCell(dc, m_fonts[VIEW_FONT_NAME], m_fonts[VIEW_FONT_VALUE]);
    m_sizeAlt = MeasureCell(dc, m_fonts[VIEW_FONT_ALT_NAME], m_fonts[VIEW_FONT_ALT_VALUE]);
    m_image.SetTouchedCallback([this](const CRect& rc) { m_touched.push_back(rc); });
    // Registered last, when the fonts and cell sizes that blocks ask the host for are ready.
    SetBlockHost(this);
}

TestHost::~TestHost()
{
    // Unregisters only itself, so a host registered later stays in place. The blocks in m_shown
    // are destroyed after this body, as members, when this host can no longer be reached through
    // GetBlockHost.
    if (GetBlockHost() == this) SetBlockHost(nullptr);
}

CDC* TestHost::GetDC()
{
    ++m_nDCs;
    return m_image.GetDC();
}

void TestHost::ReleaseDC(CDC* pDC)
{
    m_image.ReleaseDC(pDC);
}

// Only records the request; nothing is repainted, so a test that wants new pixels has to draw
// again. A null pointer means the whole view and is stored as a rectangle from 0 to 32767, which
// covers a view of ordinary size.
void TestHost::Invalidate(const CRect* pRect)
{
    ++m_nInvalidates;
    m_invalidated.push_back(pRect ? *pRect : CRect(0, 0, 32767, 32767));
}

CFont* TestHost::GetFont(int nIndex)
{
    return nIndex >= 0 && nIndex < VIEW_FONT_COUNT ? &m_fonts[nIndex] : nullptr;
}

// Draws one tab and returns the rectangle it took, which is empty, with nothing drawn, for an
// empty text. The pen, brush and font are put back at the end, but the text colour and the
// transparent background mode stay set on the caller's DC.
CRect TestHost::DrawTabButton(CDC* pDC, BOOL bSelected, int x, int y, const CString& strText, COLORREF crText,
                              COLORREF crFill, const CRect& rcLimit, COLORREF crLine, int nMarkRoom)
{
    if (strText.IsEmpty()) return CRect();
    CFont* pOld = pDC->SelectObject(&m_fonts[VIEW_FONT_TAB]);
    // The wider of two needs wins: the text with two characters of padding, or the mark's room
    // plus the text plus 4. If the padded text measures 64 and the bare text 32, a mark room of 40
    // gives 76 and decides the width.
    const int w = std::max(static_cast<int>(pDC->GetTextExtent("留字" + strText).cx),
                           static_cast<int>(nMarkRoom + pDC->GetTextExtent(strText).cx + 4));
    int right = x + w;
    // Keeps the tab inside the limit: with x 90, width 64 and a limit ending at 150, the right
    // side moves from 154 to 149. The text may then be wider than its tab.
    if (right >= rcLimit.right) right = rcLimit.right - 1;
    CRect rc(x, y, right, y + rcLimit.Height() + 1);
    CPen pen(PS_SOLID, 1, crLine);
    CBrush brush(crFill);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->Rectangle(&rc);
    pDC->SetTextColor(crText);
    pDC->SetBkMode(TRANSPARENT);
    CRect rcText = rc;
    // The caption is centred in what remains after the mark's room. A negative room counts as 0,
    // and one wider than the tab leaves an empty rectangle instead of an inverted one.
    rcText.left = std::min(rc.right, rc.left + std::max(0, nMarkRoom));
    pDC->DrawText(strText, &rcText, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // The pen and brush are locals, and a GDI object must not be destroyed while it is selected,
    // so they leave the DC before the return.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOld);
    (void)bSelected;
    return rc;
}

BOOL TestHost::GetSectorIndexName(int nCode, CString& strName)
{
    // The first entry with the code wins, and strName keeps its old value when none matches.
    for (const auto& [code, name] : m_sectorNames)
        if (code == nCode) {
            strName = name;
            return TRUE;
        }
    return FALSE;
}

// Returns a bare heap pointer, so the caller takes ownership.
CBlockBase* PageFactory::Make(int nKind, int nFullCode)
{
    auto* p = new CBlockBase;
    p->m_nPageKind = nKind;
    p->m_nStockId = nFullCode;
    return p;
}

// Takes ownership of the block, so the caller must not delete it. The same index in m_shown and
// m_screens belongs to one request.
void TestHost::ShowScreen(CBlockBase* pBlock, int nScreen)
{
    m_shown.emplace_back(pBlock);
    m_screens.push_back(nScreen);
}

// The pointer leads into m_news, so a later AddNews may move the records and leave it dangling.
const NewsTitleRecord* TestHost::GetNewsAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetNewsCount() ? &m_news[static_cast<size_t>(nIndex)] : nullptr;
}

void TestHost::AddNews(int nDate, const char* pszCode, const char* pszTitle)
{
    NewsTitleRecord r;
    // With the record zeroed and each copy limited to one byte less than its field, the last byte
    // stays 0 and a text that is too long is cut but still terminated.
    std::memset(&r, 0, sizeof(r));
    // Ids count from 1 in the order of adding.
    r.nNewsId = static_cast<int>(m_news.size()) + 1;
    r.nDate = nDate;
    std::strncpy(r.szCode, pszCode, sizeof(r.szCode) - 1);
    std::strncpy(r.szTitle, pszTitle, sizeof(r.szTitle) - 1);
    m_news.push_back(r);
}

COLORREF TestHost::Pixel(int x, int y) const
{
    // QRgb keeps red in the high colour byte and COLORREF in the lowest, so the channels are
    // repacked: opaque red 0xFFFF0000 becomes 0x000000FF.
    const QRgb c = Image().pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

void PutNetLong(std::vector<BYTE>& out, DWORD v)
{
    // Highest byte first: 0x12345678 goes out as 12 34 56 78.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void PutNetWord(std::vector<BYTE>& out, WORD v)
{
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

DrawnTexts::DrawnTexts()
{
    // The recorder captures this, so the object must stay where it is while it lives; that is why
    // the class cannot be copied.
    blocks_testing::SetTextRecorder([this](const CString& s, const CRect& rc, UINT nFormat, COLORREF cr, CFont* pFont) {
        texts.push_back(s);
        formats.push_back(nFormat);
        colours.push_back(cr);
        rects.push_back(rc);
        // The size is measured at once, while the font is certain to exist, and on a separate DC
        // so that the block's own drawing is not disturbed. Without a font the DC's default one is
        // measured.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* pOld = pFont ? dc.SelectObject(pFont) : nullptr;
        const CSize ext = dc.GetTextExtent(s);
        widths.push_back(static_cast<int>(ext.cx));
        heights.push_back(static_cast<int>(ext.cy));
        if (pOld) dc.SelectObject(pOld);
    });
}

DrawnTexts::~DrawnTexts()
{
    // Clears the recorder and does not put an earlier one back, so the lifetimes of two recorders
    // should not overlap.
    blocks_testing::SetTextRecorder(nullptr);
}

bool DrawnTexts::Has(const char* pszText) const
{
    // The whole text must match, leading spaces included.
    return std::find(texts.begin(), texts.end(), CString(pszText)) != texts.end();
}

namespace {

// Where the text's ink lies along its line.
std::pair<int, int> InkSpan(const CRect& rc, int nWidth, UINT nFormat)
{
    // Left alignment has no flag bit of its own, so it is what remains after the other two. A text
    // wider than its rectangle sticks out: 60 wide and centred in 10..50, it spans 0..60.
    if (nFormat & DT_RIGHT) return {rc.right - nWidth, rc.right};
    if (nFormat & DT_CENTER) {
        const int x = rc.left + (rc.Width() - nWidth) / 2;
        return {x, x + nWidth};
    }
    return {rc.left, rc.left + nWidth};
}

// Recorded texts are GBK bytes; the messages are built in UTF-8 so that they can be read in the
// test log.
std::string Utf8(const CString& s)
{
    return GbkToQString(s).toStdString();
}

}  // namespace

std::vector<std::string> DrawnTexts::CutOff() const
{
    std::vector<std::string> cut;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Text that may break into lines or is shortened with an ellipsis can be wider than its
        // rectangle and still be shown as intended, so only plain single lines are judged.
        if (texts[i].IsEmpty() || !(formats[i] & DT_SINGLELINE) || (formats[i] & DT_END_ELLIPSIS)) continue;
        if (widths[i] > rects[i].Width())
            cut.push_back(Utf8(texts[i]) + ": needs " + std::to_string(widths[i]) + ", has " +
                          std::to_string(rects[i].Width()));
    }
    return cut;
}

std::vector<std::string> DrawnTexts::NotWholeIn(const std::vector<std::pair<CString, CRect>>& boxes, int nMargin) const
{
    std::vector<std::string> out;
    for (const auto& [strText, rcBox] : boxes) {
        // A drawing counts only if both the text and the exact rectangle match; the same text
        // drawn in another rectangle is reported as not drawn.
        size_t i = 0;
        while (i < texts.size() && !(texts[i] == strText && rects[i] == rcBox)) ++i;
        if (i == texts.size()) {
            // The margin is taken off both sides: a box 60 wide with nMargin 4 has 52 to give, so
            // a text of 52 passes and one of 53 is reported.
            out.push_back(Utf8(strText) + ": not drawn");
        } else if (widths[i] > rcBox.Width() - 2 * nMargin || heights[i] > rcBox.Height()) {
            out.push_back(Utf8(strText) + ": needs " + std::to_string(widths[i]) + "x" + std::to_string(heights[i]) +
                          ", has " + std::to_string(rcBox.Width() - 2 * nMargin) + "x" +
                          std::to_string(rcBox.Height()));
        }
    }
    return out;
}

std::vector<std::string> DrawnTexts::InkedOutside(const CRect& rcArea, int nSkipTop, int* pnInside) const
{
    std::vector<std::string> out;
    int nInside = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const CRect& rc = rects[i];
        // A rectangle that starts exactly on the skip line is left out too: with an area top of
        // 100 and nSkipTop 20, a top of 120 is skipped and 121 is counted.
        if (rc.top <= rcArea.top + nSkipTop || !rcArea.PtInRect(rc.CenterPoint())) continue;
        ++nInside;
        const auto ink = InkSpan(rc, widths[i], formats[i]);
        if (ink.first < rcArea.left || ink.second > rcArea.right)
            out.push_back(Utf8(texts[i]) + ": ink " + std::to_string(ink.first) + ".." + std::to_string(ink.second));
    }
    // The count lets a test tell that no text ran out from no text having been drawn there. The
    // pointer may be null.
    if (pnInside) *pnInside = nInside;
    return out;
}

CRect DrawnTexts::InkBox(size_t i) const
{
    // Along the line as InkSpan, across it by the format's vertical placement
    // of the font's height.
    const CRect& rc = rects[i];
    const auto x = InkSpan(rc, widths[i], formats[i]);
    const int h = heights[i];
    int top = rc.top;
    // In a rectangle from 40 to 64, a font 14 high lies at 50..64 with DT_BOTTOM, at 45..59 with
    // DT_VCENTER, and at 40..54 with neither.
    if (formats[i] & DT_BOTTOM) top = rc.bottom - h;
    else if (formats[i] & DT_VCENTER) top = rc.top + (rc.Height() - h) / 2;
    return CRect(x.first, top, x.second, top + h);
}

std::vector<size_t> DrawnTexts::InkedIndexes(const CRect& rcArea) const
{
    std::vector<size_t> inside;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Trim works in place, so it gets a copy. A text of blanks leaves no ink and is passed
        // over.
        CString strText = texts[i];
        strText.Trim();
        CRect rcOver;
        if (!strText.IsEmpty() && rcOver.IntersectRect(InkBox(i), rcArea)) inside.push_back(i);
    }
    return inside;
}

std::vector<std::string> DrawnTexts::InkedIn(const CRect& rcArea) const
{
    std::vector<std::string> out;
    for (const size_t i : InkedIndexes(rcArea)) {
        const CRect rc = InkBox(i);
        out.push_back(Utf8(texts[i]) + " at " + std::to_string(rc.left) + "," + std::to_string(rc.top));
    }
    return out;
}

std::vector<std::string> DrawnTexts::Overprinted(const CRect& rcArea) const
{
    auto box = [&](size_t i) { return InkBox(i); };
    const std::vector<size_t> inside = InkedIndexes(rcArea);
    std::vector<std::string> out;
    for (size_t a = 0; a < inside.size(); ++a)
        for (size_t b = a + 1; b < inside.size(); ++b) {
            const size_t i = inside[a], j = inside[b];
            if (texts[i] == texts[j] && rects[i] == rects[j]) continue;  // drawn again in place
            CRect rcBoth;
            // A pixel of the boxes' rounding is not ink.
            CRect bi = box(i), bj = box(j);
            // Only the height shrinks. Rows at 45..59 and 58..72 share one pixel line, but after
            // the cut they are 46..58 and 59..71 and no longer meet.
            bi.DeflateRect(0, 1);
            bj.DeflateRect(0, 1);
            if (rcBoth.IntersectRect(bi, bj))
                out.push_back(Utf8(texts[i]) + " / " + Utf8(texts[j]) + " at " + std::to_string(rcBoth.left) + "," +
                              std::to_string(rcBoth.top));
        }
    return out;
}

std::vector<std::string> DrawnTexts::Overlapping() const
{
    std::vector<std::string> out;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // Each pair is visited once because j starts after i.
            if (texts[i].IsEmpty() || texts[j].IsEmpty()) continue;
            if (texts[i] == texts[j] && rects[i] == rects[j]) continue;  // drawn again in place
            // One line: the rectangles share their vertical middle.
            if (rects[i].top + rects[i].bottom != rects[j].top + rects[j].bottom) continue;
            // The spans are half-open, so the strict comparison below lets neighbours touch:
            // 10..50 and 50..90 do not overlap.
            const auto a = InkSpan(rects[i], widths[i], formats[i]);
            const auto b = InkSpan(rects[j], widths[j], formats[j]);
            if (a.first < b.second && b.first < a.second)
                out.push_back(Utf8(texts[i]) + " / " + Utf8(texts[j]));
        }
    return out;
}

int DrawnTexts::WidthOf(const char* pszText) const
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == pszText) return widths[i];
    return -1;
}

CRect DrawnTexts::RectOf(const char* pszText) const
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == pszText) return rects[i];
    return CRect();
}

CRect DrawnTexts::RectOfNumbersCaption() const
{
    const CRect rc = RectOf(" 序号");
    // RectOf answers an empty rectangle for a text that was not drawn, and that is the sign to try
    // the caption without its space.
    return rc.IsRectEmpty() ? RectOf("序号") : rc;
}

COLORREF DrawnTexts::ColourOf(const char* pszText) const
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == pszText) return colours[i];
    // Cannot be mistaken for a drawn RGB colour, whose top byte is 0.
    return 0xFFFFFFFF;
}

std::string TestOutputFolder()
{
    // CTest names the build folder; a test run by hand writes to the temporary folder.
    const char* pszBinary = std::getenv("TVORK_BINARY_DIR");
    std::string folder = pszBinary ? std::string(pszBinary) + "/test-output"
                                   : (std::filesystem::temp_directory_path() / "tvork-test-output").string();
    std::error_code ec;
    // With an error code the call does not throw; the path is returned whether or not the folder
    // could be made.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// With nB 14 the caption and value fonts get height -16 and the name font -14. The other fonts and
// m_sizeAlt stay as the constructor left them.
void TestHost::UseViewFaces(int nB)
{
    auto make = [&](int nIndex, int nHeight, BYTE nCharSet, const char* pszFace) {
        // CreateFont needs a CFont without a handle, so the old font goes first. The CFont object
        // itself stays, and pointers from GetFont remain valid.
        m_fonts[nIndex].DeleteObject();
        m_fonts[nIndex].CreateFont(nHeight, 0, 0, 0, 400, 0, 0, 0, nCharSet, 0, 0, 0, 0, pszFace);
    };
    make(VIEW_FONT_CAPTION, -(nB + 2), GB2312_CHARSET, "ARIAL");
    make(VIEW_FONT_NAME, -nB, GB2312_CHARSET, "宋体");
    make(VIEW_FONT_VALUE, -(nB + 2), 0, "ARIAL");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The list cell is derived from these two faces and would be out of step with them if it were
    // not measured again.
    m_sizeChar = MeasureCell(dc, m_fonts[VIEW_FONT_NAME], m_fonts[VIEW_FONT_VALUE]);
}

std::string TestHost::SaveImage(const std::string& name) const
{
    const std::string path = TestOutputFolder() + "/" + name;
    // Qt picks the file format from the extension in the name, so the name needs one.
    Image().save(QString::fromStdString(path));
    return path;
}

}  // namespace blocktest
