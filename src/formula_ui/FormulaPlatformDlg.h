// The formula platform (公式平台): the application's formula list with each
// indicator's description and lines; adds and modifies through the formula
// editor, deletes, imports and exports indicator exchange files. Changes
// take effect on the list at once; the opener saves the file on "确认".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CFormulaEditDlg;
class CFormulaList;
class CIndicatorDef;

class CFormulaPlatformDlg : public CDialog
{
public:
    enum : int {
        IDD = 151,
        IDC_ADD = 1005,
        IDC_LIST = 1006,
        IDC_MODIFY = 1007,
        IDC_DELETE = 1008,
        IDC_EXPORT = 1009,
        IDC_IMPORT = 1010,
        IDC_LINES = 1031,
        IDC_CLOSE = 1173,
    };

    // The list edited is the application's unless another is given.
    explicit CFormulaPlatformDlg(CWnd* pParent = nullptr, CFormulaList* pList = nullptr);

    int DoModal() override;

    void FillList();
    void ShowLines(int nRow);
    void OnAdd();
    void OnModify();
    void OnDelete();
    void OnImport();
    void OnExport();

    // Hands on each rename 修改 makes (the opener's: the charts and the names
    // kept in files follow it); a rename it refuses is not made. None: the
    // list alone takes the new name.
    std::function<BOOL(const CString& strOld, const CString& strNew)> m_rename;
    // The row last selected. The first row opens selected, its lines shown,
    // so the buttons act on the row the list shows chosen.
    int m_nSel = 0;
    int m_bShown = 0;
    CListCtrl m_list;
    CEdit m_edLines;
    // The indicators' icons: image 7 for one drawn over the price chart,
    // image 6 for the others.
    CImageList m_images;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;

private:
    CFormulaList& m_formulas;
    BOOL m_bShownBefore = FALSE;
    // The list is being refilled: its selection changes are not the user's.
    BOOL m_bFilling = FALSE;
};

// The lines of an indicator as the platform shows them: "NAME = EXPR" for a
// drawn line, "NAME : EXPR" for an intermediate one, each ended by CR LF.
CString DescribeIndicatorLines(const CIndicatorDef& def);

// Copies the editor's result (lines, name, description, the two checks) into
// a definition; the definition keeps its stored flag.
void TakeEditorResult(const CFormulaEditDlg& dlg, CIndicatorDef& def);
// Puts pFresh in the place of the list's indicator named strOldName, as
// 修改 does: taken out and added again by its (new) name, so the list stays
// sorted and every lookup by name finds it. The indicator now in the list;
// NULL, with the list and pFresh as they were, when the list has no
// strOldName or another indicator has the new name.
CIndicatorDef* ReplaceFormula(CFormulaList& formulas, const CString& strOldName,
                              std::unique_ptr<CIndicatorDef>& pFresh);
// What 修改 tells when the new name is another indicator's.
extern const char kSameNameText[];
// 修改 whole: ReplaceFormula and, for a new name, rename (which makes the
// charts and the names kept in files follow, or tells why it could not). The
// indicator now in the list; NULL when the new name is another indicator's
// (kSameNameText told) or rename refused it, the list then as it was.
CIndicatorDef* ModifyFormula(CFormulaList& formulas, const CString& strOldName, std::unique_ptr<CIndicatorDef>& pFresh,
                             const std::function<BOOL(const CString& strOld, const CString& strNew)>& rename);

// Reads an exchange file into the list: an indicator of the same name is
// replaced; whole records only. The number of indicators imported, -1 when
// the file cannot be read. *pbWhole is FALSE when part of the file could not
// be read (damaged, or no indicator file); *pNames receives the first names
// imported, for the user; *pnRefused counts the new ones left out because
// the formula file holds no more (kMaxIndicatorRecords); *pnBeyond counts
// the file's definitions past that many, which are not read.
int ImportIndicatorFile(const CString& strPath, CFormulaList& formulas, BOOL* pbWhole = nullptr,
                        CString* pNames = nullptr, int* pnRefused = nullptr, int* pnBeyond = nullptr);

class CIndicatorExportDlg : public CDialog
{
public:
    enum : int { IDD = 174, IDC_NAMES = 1121, IDC_SELECT_ALL = 1124 };
    explicit CIndicatorExportDlg(CWnd* pParent = nullptr, CFormulaList* pList = nullptr);

    CListBox m_lbNames;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

private:
    CFormulaList& m_formulas;
};
