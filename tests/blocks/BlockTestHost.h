// The main view as the blocks see it, for the block tests: a backing image
// the blocks draw on, the view's fonts and character cells, a quote socket
// that is never connected (records and queue only), the news list, and what
// the blocks asked of the view.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "blocks/BlockHost.h"
#include "data/NewsTitle.h"
#include "data/StockGroup.h"
#include "platform/BackingImage.h"
#include "platform/GdiObjects.h"

class CQuoteSocket;

namespace blocktest {

// The application object Qt needs for fonts and widgets.
void EnsureApp();

class TestHost : public CBlockHost
{
public:
    // A host over its own unconnected quote socket, or over the given one.
    explicit TestHost(int cx = 1280, int cy = 800, CQuoteSocket* pSocket = nullptr);
    ~TestHost() override;

    CDC* GetDC() override;
    void ReleaseDC(CDC* pDC) override;
    void Invalidate(const CRect* pRect) override;
    CFont* GetFont(int nIndex) override;
    CSize GetCharSize(BOOL bAltFonts) override { return bAltFonts ? m_sizeAlt : m_sizeChar; }
    BOOL IsViewOverview() const override { return m_bOverview; }
    CRect DrawTabButton(CDC* pDC, BOOL bSelected, int x, int y, const CString& strText, COLORREF crText,
                        COLORREF crFill, const CRect& rcLimit, COLORREF crLine) override;
    BOOL GetSectorIndexName(int nCode, CString& strName) override;
    CPoint ClientToScreen(CPoint pt) override { return CPoint(pt.x + m_ptOrigin.x, pt.y + m_ptOrigin.y); }
    CWnd* GetViewWnd() override { return m_pViewWnd; }
    // Answers through m_selectGroups; without one the user cancels.
    BOOL SelectGroups(int nMode, int nFullCode, std::vector<SelectedGroupItem>& items) override
    {
        items.clear();
        return m_selectGroups ? m_selectGroups(nMode, nFullCode, items) : FALSE;
    }
    CQuoteSocket* GetDataSocket() override { return m_pSocket; }
    void ShowScreen(CBlockBase* pBlock, int nScreen) override;
    BOOL IsNewsBadgeOn() const override { return m_bNewsBadge; }
    int GetNewsCount() const override { return static_cast<int>(m_news.size()); }
    const NewsTitleRecord* GetNewsAt(int nIndex) const override;
    void RunKeyCommand(const CString& strCode) override { m_codes.push_back(strCode); }

    // Adds a headline of the date for a six-digit code text.
    void AddNews(int nDate, const char* pszCode, const char* pszTitle);
    const QImage& Image() const { return m_image.GetImage(); }
    COLORREF Pixel(int x, int y) const;
    // Saves the image under the build's test-output folder; the path.
    std::string SaveImage(const std::string& name) const;

    std::function<BOOL(int, int, std::vector<SelectedGroupItem>&)> m_selectGroups;
    CBackingImage m_image;
    std::unique_ptr<CQuoteSocket> m_ownSocket;
    CQuoteSocket* m_pSocket;
    CFont m_fonts[VIEW_FONT_COUNT];
    CSize m_sizeChar;
    CSize m_sizeAlt;
    BOOL m_bOverview = FALSE;
    BOOL m_bNewsBadge = FALSE;
    CPoint m_ptOrigin{100, 50};
    CWnd* m_pViewWnd = nullptr;
    std::vector<NewsTitleRecord> m_news;
    std::vector<std::pair<int, CString>> m_sectorNames;
    // What the blocks asked for.
    std::vector<std::unique_ptr<CBlockBase>> m_shown;
    std::vector<int> m_screens;
    std::vector<CString> m_codes;
    int m_nInvalidates = 0;
    int m_nDCs = 0;
    std::vector<CRect> m_touched;
};

// The folder test output goes to (created on first use).
std::string TestOutputFolder();

}  // namespace blocktest
