// The hot-keyword strip of the news home page: the provider's hot keywords
// as clickable words and a small box for a keyword of the user's own. Either
// becomes the home page's keyword filter.
#pragma once

#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"

class CHotKeyBlock : public CBlockBase
{
public:
    CHotKeyBlock();
    ~CHotKeyBlock() override;

    void Init() override {}
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint) override {}
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT, short, CPoint) override { return TRUE; }
    void LButtonDblClk(CPoint) override {}
    void OnTimer() override {}
    int OnContextCommand(UINT) override { return TRUE; }
    void Char(UINT nChar) override;

    // The rectangles of the keywords placed in the strip, in order (the last
    // one may reach past the room: it is still drawn and clickable).
    std::vector<CRect> KeywordRects() const;
    // The typed characters joined.
    CString TypedText() const;

    CRect m_rcLabel;
    std::vector<CString> m_hotKeys;
    int m_nCharWidth = 6;
    int m_nCharHeight = 12;
    CRect m_rcTypedLabel;
    CRect m_rcInput;
    CRect m_rcButton;
    CImageButton m_button;
    // One entry per character code received (a double-byte character is two).
    std::vector<CString> m_typed;
    int m_nCaretOffset = 0;
    BOOL m_bTypingEnabled = TRUE;
    BOOL m_bKeywordCommitted = FALSE;
    // The last keyword download got no answer from the web server: a strip
    // without keywords says so after its label.
    BOOL m_bNoAnswer = FALSE;

private:
    int TextWidth(const CString& str) const;
    int NameTextWidth(const CString& str) const;
    int KeywordsLeft() const;
};
