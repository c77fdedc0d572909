// The custom news column: the provider's news columns as a tree of
// top-level columns with their sub-columns, marked from the user's saved
// configuration on the web server. In mode 0 one column is chosen for a
// custom column of the user's page and sent back with 确定; in mode 1 the
// user's news list is shown and clicks toggle its columns.
#pragma once

#include <string>
#include <vector>

#include "blocks/BlockBase.h"
#include "blocks/ImageButton.h"
#include "news/NewsTags.h"
#include "platform/GdiObjects.h"
#include "platform/Picture.h"

class CWnd;
struct TagPopupButtons;

class CMyColumnBlock : public CBlockBase
{
public:
    CMyColumnBlock();
    ~CMyColumnBlock() override;

    void Init() override;
    void Draw(CDC* pDC, BOOL bErase) override;
    void SetRect(int left, int top, int right, int bottom) override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    void MouseMove(CPoint pt) override;
    int MouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    int GetTipLines(int x, int y, std::vector<CString>* pLines) override;
    void OnTimer() override;

    void LoadTags();
    // Downloads the user's configuration into its local copy and reads the
    // id list of the mode from it.
    void FetchUserConfig(const CString& strAddress, int nMode);
    void Paint(CDC* pDC);
    void DrawTags(CDC* pDC);
    // Sends the choice request; shows whether the server stored it.
    void SendChoice(const CString& strPath, const CString& strHost, int nPort);

    CString m_strChosenIds;
    CImageButton m_btnClose;
    CImageButton m_btnOK;
    CImageButton m_btnCancel;
    CRect m_rcClose;
    CRect m_rcOK;
    CRect m_rcCancel;
    CRect m_rcTagColumn;
    int m_nTitleHeight = 25;
    CFont m_font;
    int m_nTipIndex = -1;
    CString m_strTagId;
    int m_nMode = 0;
    // The columns of the list marked with the user's own columns: the
    // popup's alone, so 我的资讯定制's choice (the news panes' columns) never
    // shows or is sent here, nor this one there.
    std::vector<F9TagItem> m_tags;

    // The window the block draws into and closes (the popup); the host sets
    // it before Init.
    CWnd* m_pOwnerWnd = nullptr;
    // Where the column list is, and the web server of the configuration and
    // of the default choice page, with the user; the host may set them.
    CString m_strListPath;
    CString m_strServer;
    CString m_strUser;
    // The choice request's template (the URL list's "定制栏目"), empty for
    // the default page.
    CString m_strChoiceTemplate;

private:
    TagPopupButtons Buttons();
    void HoverButtons(CPoint pt);
    void Redraw();
    void CloseOwner();
    CPicture m_imgChosen;
    CPicture m_imgEmpty;
};
