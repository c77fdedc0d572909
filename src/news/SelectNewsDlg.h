// The news-column choice: a caption-less modal dialog whose whole client
// area is one block listing the columns of the local news-column list as
// top-level tags with their sub-tags, each with a check box, and 确定, 取消
// and a close box. On OK the chosen tags are saved to the chosen-columns
// file; the caller rebuilds the view's list of chosen columns from them.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "news/NewsTags.h"
#include "platform/Dialog.h"
#include "platform/GdiObjects.h"
#include "platform/Picture.h"

class CLineTipWnd;
struct TagPopupButtons;

constexpr UINT IDD_SELECT_NEWS = 409;
constexpr char F9_TAGS_TITLE[] = "  我的资讯定制[我的资讯]";
constexpr char F9_FREE_BAND[] = " 免费资讯";
constexpr char F9_PAID_BAND[] = " 收费资讯";

// Results of CF9TagBlock::Click.
enum : int {
    F9_CLICK_NONE = -1,
    F9_CLICK_OK = 0,
    F9_CLICK_CANCEL = 1,
    F9_CLICK_CLOSE = 2,
};

// The application's news-column tags, in the order of the column list
// (UI thread only).
std::vector<F9TagItem>& GetF9Tags();

class CF9TagBlock : public CBlockBase
{
public:
    CF9TagBlock();
    ~CF9TagBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void OnTimer() override;

    // F9_CLICK_OK (after saving), F9_CLICK_CANCEL, F9_CLICK_CLOSE or
    // F9_CLICK_NONE; the tags under the point are toggled in every case.
    int Click(int x, int y);
    // The choice confirmed (确定, or Enter in the dialog): the chosen tags are
    // saved and the caller's flag is set.
    void Confirm();
    void LoadTags();
    void MarkChosenTags();
    void PropagateChoice(size_t nTag);
    void Paint(CDC* pDC);
    void DrawTags(CDC* pDC);

    // The view's chosen columns that mark the tags, and the flag set when
    // the user confirms a choice; the caller sets both.
    const std::vector<CString>* m_pChosenColumns = nullptr;
    int* m_pColumnsChanged = nullptr;
    // Where the list and the chosen-columns file are (application folder
    // relative).
    CString m_strListPath;
    CString m_strChosenPath;
    // The window the block draws into outside a paint (the dialog).
    CWnd* m_pOwnerWnd = nullptr;

    CImageButton m_btnClose;
    CImageButton m_btnOK;
    CImageButton m_btnCancel;
    CRect m_rcOK;
    CRect m_rcCancel;
    CRect m_rcClose;
    int m_nTitleHeight = 25;
    CFont m_font;
    CPicture m_imgTicked;
    CPicture m_imgEmpty;

private:
    TagPopupButtons Buttons();
    void HoverButtons(CPoint pt);
    void Redraw();
};

class CSelectNewsDlg : public CDialog
{
public:
    explicit CSelectNewsDlg(CWnd* pParent = nullptr);
    ~CSelectNewsDlg() override;

    CF9TagBlock m_block;
    CLineTipWnd* m_pTip = nullptr;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnPaint(CDC* pDC) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;

private:
    BOOL m_bDragging = FALSE;
    CPoint m_ptDrag;
};
