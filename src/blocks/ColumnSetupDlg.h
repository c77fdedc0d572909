// The column setup dialog (科目设置): the available fields and indicator
// lines on the left, the shown columns in order on the right, with add,
// remove, move up, move down, the width of the selected column and the
// default set. The caller hands in its columns and, after OK, takes
// m_arrColumns.
#pragma once

#include <vector>

#include "blocks/GridField.h"
#include "platform/Dialog.h"

class CListBox;
class CEdit;
class CButton;

class CColumnSetupDlg : public CDialog
{
public:
    enum : int {
        IDD = 147,
        IDC_DEFAULT = 1116,
        IDC_ADD = 1005,
        IDC_REMOVE = 1011,
        IDC_UP = 1006,
        IDC_DOWN = 1007,
        IDC_AVAILABLE = 1113,
        IDC_SHOWN = 1114,
        IDC_WIDTH = 1115,
    };

    explicit CColumnSetupDlg(CWnd* pParent = nullptr);
    ~CColumnSetupDlg() override;

    // The working array becomes copies of the caller's columns.
    void SetColumns(const CGridFieldArray& columns);

    void OnDefault();
    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void UpdateAddButton();
    void UpdateShownButtons();
    // The width typed becomes the selected column's; FALSE when it is more
    // than a column holds (the user is told, the field keeps it).
    BOOL OnWidthKillFocus();
    // The offered fields (and indicator lines) no column shows.
    void FillAvailableList(const CString& strSelect);
    void FillShownList(const CString& strSelect);

    // The indicator lines offered, "%s-%s" of indicator and line names.
    static std::vector<CString> GetOfferedIndicatorLines();

    CGridFieldArray m_arrColumns;

protected:
    // A dialog of another template with the same controls.
    CColumnSetupDlg(UINT nIDTemplate, CWnd* pParent);
    // The default set of columns (appended).
    virtual void AddDefaultColumns(CGridFieldArray& fields) { BuildDefaultColumns(fields); }
    // The field id of an entry of the available list.
    virtual short FieldIdOfText(const CString& strText) const;
    // The fields offered, in order, and whether indicator lines follow them.
    virtual std::vector<short> OfferedFields() const;
    virtual BOOL OffersIndicatorLines() const { return TRUE; }

    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // Enter in the width field takes the width typed before the dialog ends.
    void OnOK() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Tells of the width refused, back in the field with it selected.
    void RefuseWidth();
    int m_nRefusedColumn = -1;  // the column whose typed width waits to be refused

    CListBox* Available() const;
    CListBox* Shown() const;
    CEdit* WidthEdit() const;
    CButton* Button(int nID) const;
    // The text a column shows in the lists.
    static CString ColumnText(const CGridField& field);
};

// The widest column in characters: the column record holds 16 bits.
constexpr int COLUMN_WIDTH_MAX = 32767;

// The failure text of an allocation in add.
extern const char* const COLUMN_SETUP_NO_MEMORY;
