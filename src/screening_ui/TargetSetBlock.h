// The indicator catalogue of the single-stock page's customise button
// (我的指标定制): the formula list's indicators in nine categories, ticked from
// ".\Group\DefaultZB.txt"; the page rebuilds its indicator tabs from the
// ticked entries after "确定". Drawn by a block inside a borderless dialog.
#pragma once

#include <memory>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "blocks/LineTipWnd.h"
#include "news/NewsTags.h"
#include "dialogs/BlockPopupDlg.h"
#include "platform/GdiObjects.h"
#include "platform/Picture.h"

class CFormulaList;

// The catalogue of a formula list: the nine category entries (level 0, ids
// 1-9) then the indicators whose names the categories list (level 1, the
// category as parent), in list order, ticked where chosen names them.
std::vector<F9TagItem> BuildIndicatorCatalogue(const CFormulaList& formulas, const std::vector<CString>& chosen);
// The category of an indicator name (1-9), 0 for none.
int IndicatorCategory(const CString& strName);

class CTargetSetBlock : public CBlockBase
{
public:
    CTargetSetBlock();
    ~CTargetSetBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override { return 1; }
    void OnTimer() override {}
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;

    // Empties the catalogue and builds it from the formula list and the
    // buttons the bars show: the names of ".\Group\DefaultZB.txt", or the
    // ten defaults without a file of two names.
    void BuildCatalogue();
    // Lays the catalogue out (hit and tick rectangles), drawing it when pDC.
    void LayoutCatalogue(CDC* pDC);
    // The buttons chosen: those chosen before in their order, less the
    // entries unticked, then the entries ticked anew in catalogue order. A
    // name the catalogue does not show (an indicator of no category, one the
    // formula list lacks) stays as it was.
    std::vector<CString> ChosenIndicators() const;

    std::vector<F9TagItem> m_tagItems;
    // The names chosen when the catalogue was built.
    std::vector<CString> m_chosenBefore;
    CImageButton m_btnClose, m_btnOk, m_btnCancel;
    CRect m_rcOk, m_rcCancel, m_rcClose;
    int m_nTitleHeight = 25;
    int m_nTipIndex = 0;
    CFont m_font;
    CPicture m_imgTicked, m_imgEmpty;
    // The window the block draws into and posts its close to.
    CWnd* m_pHostWnd = nullptr;
    // Set by "确定": the opener rebuilds its tabs.
    BOOL m_bTargetsChosen = FALSE;

private:
    void DrawPanel(CDC* pDC);
    void DrawButtons(CDC* pDC, CPoint pt, int nPressedOrHover);
    void Redraw();
};

class CSelectTargetDlg : public CBlockPopupDlg
{
public:
    enum : int { IDD = 385 };
    explicit CSelectTargetDlg(CWnd* pParent = nullptr);
    ~CSelectTargetDlg() override;

    CTargetSetBlock m_block;
    std::unique_ptr<CLineTipWnd> m_pTip;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnPaint(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    CBlockBase* PopupBlock() override { return &m_block; }
    CRect PopupCloseRect() override { return m_block.m_rcClose; }
    // The tip shows the description under the mouse.
    void OnPopupMouseMove(CPoint point) override;
};
