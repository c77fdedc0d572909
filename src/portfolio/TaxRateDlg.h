// "税率设置": the tax rate (per cent) and handling charge of each of the
// eight market classes, chosen in a tree and written to the settings file.
#pragma once

#include "platform/Dialog.h"

class CTreeCtrl;

class CTaxRateDlg : public CDialog
{
public:
    enum : int { IDD = 378, IDC_TREE = 17193, IDC_TAX = 17140, IDC_FEE = 17142 };
    static constexpr int NO_CLASS = 255;

    explicit CTaxRateDlg(CWnd* pParent = nullptr);

    float m_fTaxRate = 0;
    float m_fFee = 0;
    float m_rates[8][2] = {};
    int m_nClass = NO_CLASS;

    // The tree item of a class 0..7 (or NO_CLASS for the root), for tests
    // and the keyboard.
    CTreeCtrl* GetTree() const;

protected:
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT nID, UINT nCode) override;
    BOOL OnNotify(UINT nID, NMHDR* pHdr, LRESULT* pResult) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Takes the edits into the class being edited; FALSE (nothing stored)
    // for a tax rate above 2 per cent.
    BOOL StoreEdits();
    void ShowClass(int nClass);
    // Writes the sixteen keys; FALSE when one could not be written.
    BOOL WriteSettings() const;

    int m_bSetting = 0;
};
