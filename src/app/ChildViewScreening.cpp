// The screening dialogs of the main view: each a modal dialog of its
// command, whose double-clicked stocks open here as typed codes.
#include "app/ChildView.h"
#include "blocks/BlockBase.h"
#include "screening_ui/KLinePatternDlg.h"
#include "screening_ui/PellanLineSelectDlg.h"
#include "screening_ui/PellanPickDlg.h"
#include "screening_ui/QuickSelectDlg.h"
#include "screening_ui/XGSuperDlg.h"

namespace {

constexpr UINT ID_QUICK_SELECT = 32905;
constexpr UINT ID_KLINE_PATTERN = 32866;
constexpr UINT ID_SUPER_SELECT = 32865;
constexpr UINT ID_PELLAN_LINE_SELECT = 32906;
constexpr UINT ID_PELLAN_SOAR_PICK = 32802;
constexpr UINT ID_PELLAN_SET_PICK = 32803;

}  // namespace

// Shows the dialog that belongs to nID and comes back once it is closed. TRUE means the ID is one
// of the six above, whatever was done in the dialog; FALSE leaves the command to the caller.
BOOL CChildView::OnScreeningCommand(UINT nID)
{
    // The callback holds the bare view pointer. The dialogs that get it are locals of their case,
    // so they are gone before this function returns.
    auto openStock = [this](const CString& strCode) { RunKeyCommand(strCode); };
    switch (nID) {
    case ID_QUICK_SELECT: {
        CQuickSelectDlg dlg(GetParent());
        dlg.m_openStock = openStock;
        dlg.DoModal();
        return TRUE;
    }
    case ID_SUPER_SELECT: {
        CXGSuperDlg dlg(GetParent());
        dlg.m_openStock = openStock;
        dlg.DoModal();
        return TRUE;
    }
    case ID_KLINE_PATTERN: {
        CKLinePatternDlg dlg(GetParent());
        dlg.DoModal();
        return TRUE;
    }
    case ID_PELLAN_LINE_SELECT: {
        CPellanLineSelectDlg dlg(GetParent());
        dlg.m_openStock = openStock;
        dlg.DoModal();
        return TRUE;
    }
    case ID_PELLAN_SOAR_PICK: {
        CPellanSoarPickDlg dlg(GetParent());
        dlg.m_openStock = openStock;
        dlg.DoModal();
        return TRUE;
    }
    case ID_PELLAN_SET_PICK: {
        CPellanSetPickDlg dlg(GetParent());
        dlg.m_openStock = openStock;
        dlg.DoModal();
        return TRUE;
    }
    default: return FALSE;
    }
}

// Only the current block is told, and without one nothing happens. Blocks in the back history are
// not told here; they are restarted through RestartBlock when GoBack brings them up again.
void CChildView::OnFormulasChanged()
{
    if (m_pBlock) m_pBlock->OnFormulasChanged();
}
