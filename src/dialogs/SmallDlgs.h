// Small windows that other parts of the program open for one value or one
// message: About, the reference-line value, the text of a new text tool, the
// big-order threshold, the indicator parameters, the slider colour, the
// blank dialog and the exit confirmation popup.
#pragma once

#include <functional>
#include <memory>

#include "blocks/PictureBlocks.h"
#include "platform/ControlsList.h"
#include "dialogs/BlockPopupDlg.h"
#include "platform/Dialog.h"

class CIndicatorDef;

class CAboutDlg : public CDialog
{
public:
    enum : int { IDD = 100, IDC_TITLE = 1015, IDC_BUILD = 1240, IDC_VERSION = 1252, IDC_LINK = 1033 };
    explicit CAboutDlg(CWnd* pParent = nullptr);
    // "Mmm dd yyyy  hh:mm:ss" of the build.
    static CString BuildLine();

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
};

class CAxisLineDlg : public CDialog
{
public:
    enum : int { IDD = 152, IDC_VALUE = 1017, IDC_CRITICAL = 1025 };
    explicit CAxisLineDlg(CWnd* pParent = nullptr);

    short m_nValue = 0;
    int m_bCritical = 0;
    CString m_strCaption;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CTextInputDlg : public CDialog
{
public:
    enum : int { IDD = 183, IDC_TEXT = 1184 };
    explicit CTextInputDlg(CWnd* pParent = nullptr);

    CString m_strText;
    int m_x = 0, m_y = 0;  // screen point of the bottom-left corner

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CBigOrderSetDlg : public CDialog
{
public:
    enum : int { IDD = 280, IDC_THRESHOLD = 1237, IDC_SAVE = 1173, IDC_CANCEL_BTN = 1174 };
    explicit CBigOrderSetDlg(CWnd* pParent = nullptr);

    void SetResultPtr(int* pResult) { m_pResult = pResult; }
    // Reads the field: TRUE and the value stored for 100 .. 32000, else the
    // message and FALSE.
    BOOL CheckAndStore();
    void OnSave();
    void OnCancelButton();

    int m_bCancelled = 0;
    int* m_pResult = nullptr;

protected:
    BOOL CreateControls() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

private:
    BOOL m_bChecked = FALSE;
};

// The variable dialog "修改变量": a parameter's name, default and value, the
// value alone editable.
class CVariableDlg : public CDialog
{
public:
    enum : int { IDD = 142, IDC_NAME = 1001, IDC_DEFAULT = 1002, IDC_VALUE = 1003 };
    explicit CVariableDlg(CWnd* pParent = nullptr);

    CString m_strCaption;
    CString m_strName;
    int m_nDefault = 0;
    int m_nValue = 0;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

class CParamSetDlg : public CDialog
{
public:
    enum : int { IDD = 141, IDC_PARAMS = 1011, IDC_EDIT = 1007 };
    explicit CParamSetDlg(CWnd* pParent = nullptr);
    ~CParamSetDlg() override;

    void FillList();
    void OnEditParam();
    // Stores an edited value: 0 as -1, any other as it is.
    static short StoredValue(int nValue);

    std::unique_ptr<CIndicatorDef> m_pDef;  // the dialog's own copy
    CListCtrl m_list;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    virtual int RunVariable(CVariableDlg& dlg);
};

class CSliderColorDlg : public CDialog
{
public:
    enum : int { IDD = 294, IDC_RED = 1241, IDC_GREEN = 1242, IDC_BLUE = 1243 };
    explicit CSliderColorDlg(CWnd* pParent = nullptr);

    int m_nRed = 0, m_nGreen = 0, m_nBlue = 0;
    COLORREF m_color = 0;

protected:
    BOOL CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CBlankDlg : public CDialog
{
public:
    enum : int { IDD = 293 };
    explicit CBlankDlg(CWnd* pParent = nullptr);

protected:
    BOOL CreateControls() override;
    void OnOK() override;
};

// The borderless exit question of the main toolbar, drawn by its block.
class CExitConfirmDlg : public CBlockPopupDlg
{
public:
    enum : int { IDD = 648 };
    explicit CExitConfirmDlg(CWnd* pParent = nullptr);

    CPictureButtonsBlock m_block;
    CString m_strMessage = "NULL";
    CString m_strCaption;
    int m_nMode = 0;
    // What 确定 carries out once the popup has hidden itself; set by the
    // opener.
    std::function<void()> m_onConfirm;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnPaint(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    CBlockBase* PopupBlock() override { return &m_block; }
    CRect PopupCloseRect() override { return m_block.m_rcClose; }
};
