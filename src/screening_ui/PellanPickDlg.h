// The Pellan soaring screen (Pellan凌空选股) and the Pellan indicator-set screen
// (Pellan指标集选股): one condition at a chosen level on each listed stock's
// newest day bar; the hits replace the list and go to the result sector.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/StockGroup.h"
#include "platform/ControlsBasic.h"
#include "platform/ControlsList.h"
#include "platform/Dialog.h"

class CGoods;
class CXGCondition;

class CPellanPickDlg : public CDialog
{
public:
    enum : int {
        IDC_RANGE = 1010,
        IDC_STOCKS = 1014,
        IDC_START = 1022,
        IDC_SAVE_TO_GROUP = 1034,
        IDC_CONDITIONS = 1120,
        IDC_COUNT = 1164,
        IDC_RANGE_LABEL = 1167,
    };

    void FillStockList(const std::vector<CGoods*>& stocks, const CString& strRange);
    void OnStart();
    void OnSelectRange();
    void OnSaveToGroup();
    void OnOpenStock();
    // The condition of the chosen level, for one stock.
    virtual std::unique_ptr<CXGCondition> MakeCondition(short nLevel) const = 0;
    virtual const char* ScreenName() const = 0;

    CString m_strSaveClass;
    CString m_strSaveSector;
    int m_bUnsaved = 0;
    CStockGroup m_group;
    CListBox m_lbConditions;
    CStatic m_stRange;
    CStatic m_stCount;
    CListBox m_lbStocks;
    CString m_strSelStock;
    int m_nSelCondition = -1;
    std::function<void(const CString&)> m_openStock;

    // The run's snapshot, taken on the UI thread.
    std::vector<int> m_runRange;
    short m_nRunLevel = 0;

protected:
    CPellanPickDlg(UINT nIDTemplate, CWnd* pParent, const char* const* ppszLevels, int nDefault);
    BOOL CreateControls() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(UINT nID, UINT nCode) override;

private:
    const char* const* m_ppszLevels;
    int m_nDefault;
};

class CPellanSoarPickDlg : public CPellanPickDlg
{
public:
    enum : int { IDD = 3003 };
    explicit CPellanSoarPickDlg(CWnd* pParent = nullptr);
    std::unique_ptr<CXGCondition> MakeCondition(short nLevel) const override;
    const char* ScreenName() const override { return "Pellan凌空选股"; }
};

class CPellanSetPickDlg : public CPellanPickDlg
{
public:
    enum : int { IDD = 3006 };
    explicit CPellanSetPickDlg(CWnd* pParent = nullptr);
    std::unique_ptr<CXGCondition> MakeCondition(short nLevel) const override;
    const char* ScreenName() const override { return "Pellan指标集选股"; }
};

UINT PellanPickScreenProc(void* pDialog);
