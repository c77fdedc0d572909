// The news text block: one news item's lines asked from the quote server
// (11119), shown page by page, and kept in "data\news\%08ld.txt" under the
// application folder; a local copy is shown until the server's lines arrive.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"

constexpr char NEWS_TEXT_WAITING[] = "正在获取资料，请稍候……";
// What a pane without the web-content thread's lists says: that they are on
// their way, or that the web server did not give them; empty once the server
// answered.
CString WebListsWaitText();

class CNewsTextBlock : public CBlockBase
{
public:
    CNewsTextBlock();
    ~CNewsTextBlock() override;

    void SetNews(long nId, long nDate, const CString& strTitle);
    void AddData() override;
    void RemoveData() override;
    void Data(BOOL bDraw) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void Draw(CDC* pDC, BOOL bErase) override;
    int KeyDown(UINT nChar) override;
    void AppendContextMenu(CMenuEx* pMenu, CPoint pt) override;
    int OnContextCommand(UINT nID) override;
    void LButtonDblClk(CPoint pt) override;

    // The local file of a news id: application folder + "data\news\%08ld.txt".
    static CString LocalPath(long nId);
    // Sets the lines asked for (the news window asks for 2000).
    void SetWanted(int nWanted) { m_nWanted = nWanted; }

    int m_nWanted = 20;
    long m_nNewsId = -1;
    long m_nNewsDate = -1;
    CString m_strTitle;
    int m_nHeader = 16;
    int m_nPitch = 16;
    int m_nMargin = 16;
    // One slot per line (at most 80 bytes each); total slots once known.
    std::vector<CString> m_lines;
    int m_nTotal = -1;
    int m_nHave = 0;
    int m_nFirst = 0;
    int m_nPage = 20;
    DWORD m_dwDataID;
    BOOL m_bLocalCopy = FALSE;

private:
    void RecomputeWanted();
    void DropLines();
    void ReadLocalCopy();
    BOOL WriteLocalCopy() const;
};
