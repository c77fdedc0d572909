// The main dialog's account commands (switch, new, password, delete) and the
// text export and import of an account.
#include <cstring>
#include <string>

#include "data/DataTables.h"
#include "platform/Controls.h"
#include "platform/File.h"
#include "platform/FileDialog.h"
#include "platform/SystemPath.h"
#include "portfolio/AccountDlg.h"
#include "portfolio/AccountText.h"
#include "portfolio/PortfolioDlg.h"

namespace {

constexpr char kTextFilter[] = "文本文件 (*.txt)|*.txt||";

}  // namespace

// A null name makes LoadAccount ask through the account dialog. A cancel there or a file that
// can't be read gives FALSE, and the view stays on the account already open.
void CPortfolioDlg::OnSwitchAccount()
{
    if (LoadAccount(nullptr)) ResetToLedger();
}

void CPortfolioDlg::OnNewAccount()
{
    CAccountEditDlg dlg(this);
    dlg.m_strAppDir = m_strFolder;
    if (dlg.DoModal() != IDOK) return;
    const CString strPath = AccountFilePath(m_strFolder, dlg.m_strUserName);
    if (!MakeSureDirectoryPathExists(strPath) ||
        !SaveAccountFile(strPath, MakeAccountHeader(dlg.m_strPassword, dlg.m_nCurrency), {})) {
        AfxMessageBox(kAccountSaveErrorText, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox("新帐号建立完成！", MB_OK);
    // Loading by name takes the currency from m_nCurrency, so the new one is set before the call.
    // LoadAccount would then restore that new value on failure, which is why the old one is kept
    // here.
    const int nPrevCurrency = m_nCurrency;
    m_nCurrency = dlg.m_nCurrency;
    if (!LoadAccount(&dlg.m_strUserName)) {
        m_nCurrency = nPrevCurrency;
        // LoadAccount has already drawn the label with the new currency, so it is drawn again with
        // the old one.
        SetAccountLabel();
        return;
    }
    ResetToLedger();
}

// Works on the file's bytes: only the header is changed, and the record bytes go back as they were
// read. The account need not be the one open in the book.
void CPortfolioDlg::OnChangePassword()
{
    CChangePasswordDlg dlg(this);
    dlg.m_strAppDir = m_strFolder;
    if (dlg.DoModal() != IDOK) return;
    const CString strPath = AccountFilePath(m_strFolder, dlg.m_strUserName);
    std::string bytes;
    if (!ReadWholeFile(strPath, bytes)) {
        AfxMessageBox(kNoSuchAccountText, MB_OK);
        return;
    }
    AccountFileHeader header;
    if (bytes.size() < ACCOUNT_HEADER_SIZE) {
        AfxMessageBox(kAccountFileErrorText, MB_OK);
        return;
    }
    std::memcpy(&header, bytes.data(), ACCOUNT_HEADER_SIZE);
    // The sign is tested before the cast, as a negative length would turn into a huge size_t. The
    // subtraction can't wrap, because a file shorter than the header was refused above.
    if (header.dataLength < 0 || static_cast<size_t>(header.dataLength) > bytes.size() - ACCOUNT_HEADER_SIZE) {
        AfxMessageBox(kAccountFileErrorText, MB_OK);
        return;
    }
    SetHeaderPassword(header, dlg.m_strNewPassword);
    if (!SaveAccountBytes(strPath, header, bytes.substr(ACCOUNT_HEADER_SIZE, header.dataLength))) {
        AfxMessageBox(kAccountSaveErrorText, MB_OK | MB_ICONERROR);
        return;
    }
    // WriteAccount saves with the header held in memory. Without this step the next booked record
    // would put the old password back into the file.
    if (dlg.m_strUserName == m_strAccount && m_bAccountLoaded) SetHeaderPassword(m_header, dlg.m_strNewPassword);
}

void CPortfolioDlg::OnDeleteAccount()
{
    CAccountDlg dlg(this);
    dlg.m_bDeleteMode = TRUE;
    dlg.m_strAccountInUse = m_strAccount;
    dlg.m_strAppDir = m_strFolder;
    dlg.DoModal();
}

void CPortfolioDlg::OnExport()
{
    // For account abc and trade date 5 March 2024 the proposed name is abc20240305.txt, in the
    // account folder.
    const CString strProposed =
        AccountFolder(m_strFolder) + m_strAccount + GetDataTables().GetTradeDate().Format("%Y%m%d") + ".txt";
    CFileDialog dlg(FALSE, "txt", strProposed, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTextFilter, this);
    if (dlg.DoModal() != IDOK) return;
    // The text is complete in memory before the chosen file is touched.
    std::string text;
    for (const AccountRecord& rec : m_records) text += FormatAccountLine(rec, GetStockName(GetRecordCode(rec))).str();
    if (!SaveFileAtomically(dlg.GetPathName(), text)) {
        AfxMessageBox("帐号输出失败！", MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox("帐号输出完成！", MB_OK);
}

// Both dialogs come before any reading or writing, so a cancel in either leaves nothing behind.
// The records go straight to the new account's file; the open account and its view stay as they
// are.
void CPortfolioDlg::OnImport()
{
    CFileDialog file(TRUE, "txt", AccountFolder(m_strFolder) + "*.txt", OFN_HIDEREADONLY, kTextFilter, this);
    if (file.DoModal() != IDOK) return;
    CAccountEditDlg dlg(this);
    dlg.m_strAppDir = m_strFolder;
    if (dlg.DoModal() != IDOK) return;
    std::string text;
    if (!ReadWholeFile(file.GetPathName(), text)) {
        AfxMessageBox("文件打开错误！", MB_OK);
        AfxMessageBox("帐号导入失败！", MB_OK);
        return;
    }
    AccountTextDamage damage;
    const std::vector<AccountRecord> records = ParseAccountText(text, &damage);
    const CString strPath = AccountFilePath(m_strFolder, dlg.m_strUserName);
    if (!MakeSureDirectoryPathExists(strPath) ||
        !SaveAccountFile(strPath, MakeAccountHeader(dlg.m_strPassword, dlg.m_nCurrency), records)) {
        AfxMessageBox("帐号导入失败！", MB_OK | MB_ICONERROR);
        return;
    }
    // The other lines make the account; the user learns which ones did not.
    if (damage.nLines > 0) {
        CString strNote;
        strNote.Format("导入文件有%d行无法识别(第一处在第%d行),这些行没有导入。", damage.nLines, damage.nFirstLine);
        AfxMessageBox(strNote, MB_OK | MB_ICONWARNING);
    }
    AfxMessageBox("帐号导入完成！", MB_OK);
}
