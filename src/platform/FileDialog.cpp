#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/Gbk.h"
#include "platform/SystemPath.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"

namespace {

platform_testing::FileDialogHook g_hook;

// "text|pattern|text|pattern||" as Qt's "text (pattern);;...".
QString QtFilter(const CString& strFilter)
{
    const QStringList parts = GbkToQString(strFilter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace

namespace platform_testing {
void SetFileDialogHook(FileDialogHook hook)
{
    g_hook = std::move(hook);
}
}  // namespace platform_testing

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(lpszFileName ? lpszFileName : ""),
      m_dwFlags(dwFlags),
      m_strFilter(lpszFilter ? lpszFilter : ""),
      m_pParentWnd(pParentWnd)
{
}

CString CFileDialog::GetFileName() const
{
    const int n = std::max(m_strPath.ReverseFind('\\'), m_strPath.ReverseFind('/'));
    return n >= 0 ? m_strPath.Mid(n + 1) : m_strPath;
}

int CFileDialog::DoModal()
{
    m_strPath.Empty();
    if (g_hook) {
        m_strPath = g_hook(*this);
        return m_strPath.IsEmpty() ? IDCANCEL : IDOK;
    }
    QWidget* pParent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    const QString start = GbkToQString(m_strFileName);
    QString chosen;
    if (m_bOpenFileDialog)
        chosen = QFileDialog::getOpenFileName(pParent, QString(), start, QtFilter(m_strFilter));
    else
        chosen = QFileDialog::getSaveFileName(pParent, QString(), start, QtFilter(m_strFilter), nullptr,
                                              (m_dwFlags & OFN_OVERWRITEPROMPT) ? QFileDialog::Options()
                                                                                : QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return IDCANCEL;
    m_strPath = FromRealPath(QStringToGbk(chosen).str());
    return IDOK;
}
