// The formula editor (指标公式编辑器) and its small dialogs: one expression
// line, one parameter, one reference line. The editor edits its own copy of
// an indicator; its opener copies the result out on "确认".
#pragma once

#include "formula/IndicatorDef.h"

class CFormulaList;
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

// One expression line: name, expression and style 0..6 (radio buttons).
class CExpressionDlg : public CDialog
{
public:
    enum : int { IDD = 139, IDC_NAME = 1007, IDC_EXPR = 1008, IDC_STYLE_FIRST = 1032 };
    explicit CExpressionDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    CString m_strCaption;
    CString m_strName;
    CString m_strExpr;
    int m_nStyle = 0;  // -1: no style chosen
    // The indicator the line belongs to (its parameters and lines) and the
    // name it will have: "确认" keeps only a text that compiles and reads
    // names it knows. Without one the text is not checked.
    const CIndicatorDef* m_pDef = nullptr;
    CString m_strIndicator;
    // The line's row in m_pDef when it is modified; -1 when it is added.
    int m_nRow = -1;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

// One parameter: name and default (mode 0), or the value of one period
// (mode 1: name and default disabled).
class CFormulaVariableDlg : public CDialog
{
public:
    enum : int { IDD = 137, IDC_NAME = 1007, IDC_DEFAULT = 1010, IDC_VALUE = 1011 };
    explicit CFormulaVariableDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    CString m_strCaption = "变量";
    CString m_strName;
    short m_nDefault = 0;
    short m_nValue = 0;
    int m_nMode = 0;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};

class CFormulaEditDlg : public CDialog
{
public:
    enum : int {
        IDD = 135,
        IDC_NAME = 1007,
        IDC_DESC = 1008,
        IDC_PARAMS = 1011,
        IDC_PARAM_ADD = 1012,
        IDC_PARAM_EDIT = 1013,
        IDC_PARAM_DELETE = 1020,
        IDC_REFLINES = 1014,
        IDC_REFLINE_ADD = 1015,
        IDC_REFLINE_EDIT = 1021,
        IDC_REFLINE_DELETE = 1016,
        IDC_LINES = 1017,
        IDC_LINE_ADD = 1018,
        IDC_LINE_EDIT = 1022,
        IDC_LINE_DELETE = 1019,
        IDC_OVERLAY = 1023,
        IDC_DECIMALS = 1024,
    };
    explicit CFormulaEditDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}

    void FillParams();
    void FillRefLines();
    void FillLines();
    void OnParamAdd();
    void OnParamEdit();
    void OnParamDelete();
    void OnRefLineAdd();
    void OnRefLineEdit();
    void OnRefLineDelete();
    void OnLineAdd();
    void OnLineEdit();
    void OnLineDelete();

    CIndicatorDef m_def;
    CString m_strName;
    CString m_strDesc;
    int m_bOverlay = 0;
    int m_bShowDecimals = 1;
    // Names taken: "确认" with a name of this list (other than the indicator
    // being modified) says so and stays open. None: not checked.
    const CFormulaList* m_pFormulas = nullptr;
    const CIndicatorDef* m_pEditing = nullptr;

    CListCtrl m_lcParams;
    CListCtrl m_lcRefLines;
    CListCtrl m_lcLines;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // The indicator's name as the name box holds it now.
    CString IndicatorName() const;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
};
