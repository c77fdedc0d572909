// Tabbed dialogs: a sheet of pages, each page a child dialog of its own (so
// two pages may use the same control ids), a tab row above them and the
// sheet's OK, Cancel, Apply and Help buttons below.
#pragma once

#include <vector>

#include "platform/Dialog.h"

class CPropertySheet;
class QTabBar;

class CPropertyPage : public CDialog
{
public:
    explicit CPropertyPage(UINT nIDTemplate, LPCTSTR lpszCaption = nullptr);

    // Enables the sheet's Apply button (the page has changes to save).
    void SetModified(BOOL bChanged = TRUE);
    CPropertySheet* GetSheet() const { return m_pSheet; }
    const CString& GetTabCaption() const { return m_strTabCaption; }
    void SetTabCaption(const CString& strCaption) { m_strTabCaption = strCaption; }

    // The page became the shown one.
    virtual BOOL OnSetActive() { return TRUE; }

protected:
    // Enter and Esc inside a page are the sheet's.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    CString m_strTabCaption;
};

class CPropertySheet : public CDialog
{
public:
    enum : UINT { ID_APPLY_NOW = 12321, ID_HELP = 9 };

    explicit CPropertySheet(LPCTSTR lpszCaption, CWnd* pParent = nullptr);

    // Pages are owned by the caller and live as long as the sheet runs.
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetActiveIndex() const { return m_nActive; }
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    BOOL SetActivePage(int nPage);
    // Runs a button of the sheet as if clicked.
    void PressButton(UINT nID);

protected:
    // Makes the pages, the tab row and the buttons; the client width grows
    // by m_nExtraWidth pixels on the right (room a sheet may add a control in).
    BOOL CreateControls() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // Apply and Help; the defaults do nothing.
    virtual void OnApplyNow() {}
    virtual void OnHelp() {}

    int m_nExtraWidth = 0;
    // The area the pages take, in client pixels (after CreateControls).
    CRect m_rcPages;

private:
    CString m_strSheetCaption;
    std::vector<CPropertyPage*> m_pages;
    int m_nActive = 0;
    QTabBar* m_pTabs = nullptr;
};
