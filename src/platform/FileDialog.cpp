/*
 * Runs a modal file dialog and turns the choice into an absolute system path. DoModal asks the
 * installed hook if there is one, else Qt, whose filter text and starting path are converted from
 * GBK system form first. Both routes then share the same ending, which makes the path absolute,
 * adds the default extension and stores the result for GetFileName.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/Gbk.h"
#include "platform/MessageBox.h"
#include "platform/SystemPath.h"
#include "platform/Wnd.h"
#include "platform/WndPrivate.h"

namespace {

FileDialogHook& Hook()
{
    static FileDialogHook hook;
    return hook;
}

// "文本文件 (*.txt)|*.txt||" as Qt's "文本文件 (*.txt)" lines: the
// descriptions, each with its patterns.
QString QtFilter(const CString& strFilter)
{
    QStringList parts = GbkToQString(strFilter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs and the first empty description ends the list.
    // "Pictures|*.bmp;*.jpg||" splits into four parts and gives "Pictures (*.bmp *.jpg)"; an empty
    // filter has one part and gives an empty text.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + patterns +
                                                                      QStringLiteral(")"));
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace

FileDialogHook SetFileDialogHook(FileDialogHook hook)
{
    FileDialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt), m_strFileName(lpszFileName), m_dwFlags(dwFlags),
      m_strFilter(lpszFilter), m_pParentWnd(pParentWnd)
{
}

CString CFileDialog::GetFileName() const
{
    const int slash = m_strPathName.ReverseFind('\\');
    return slash >= 0 ? m_strPathName.Mid(slash + 1) : m_strPathName;
}

int CFileDialog::DoModal()
{
    CString strPath;
    int nResult = IDCANCEL;
    if (Hook()) {
        // Calls a copy, so a hook that replaces itself while running is not destroyed under its
        // own call.
        FileDialogHook hook = Hook();
        nResult = hook(*this, strPath);
    } else {
        const QString proposed = m_strFileName.IsEmpty()
                                     ? QString()
                                     : QString::fromStdString(ToRealPath(ToAbsoluteSystemPath(m_strFileName)));
        QWidget* parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
        QFileDialog::Options options;
        if (!(m_dwFlags & OFN_OVERWRITEPROMPT)) options |= QFileDialog::DontConfirmOverwrite;
        const platform_detail::ModalFocusReturn focusReturn;
        const QString chosen = m_bOpenFileDialog
                                   ? QFileDialog::getOpenFileName(parent, QString(), proposed, QtFilter(m_strFilter),
                                                                  nullptr, options)
                                   : QFileDialog::getSaveFileName(parent, QString(), proposed, QtFilter(m_strFilter),
                                                                  nullptr, options);
        if (!chosen.isEmpty()) {
            strPath = FromRealPath(chosen.toStdString());
            nResult = IDOK;
        }
    }
    // IDOK with an empty path counts as a cancel, and the path of an earlier run is cleared.
    if (nResult != IDOK || strPath.IsEmpty()) {
        m_strPathName.Empty();
        return IDCANCEL;
    }
    strPath = ToAbsoluteSystemPath(strPath);
    // A name without an extension takes the default one.
    const int slash = strPath.ReverseFind('\\');
    // The dot is looked for after the last backslash, so one in a folder name does not count: with
    // "txt", "C:\a.b\list" becomes "C:\a.b\list.txt".
    if (!m_strDefExt.IsEmpty() && strPath.Mid(slash + 1).Find('.') < 0) strPath += "." + m_strDefExt;
    m_strPathName = strPath;
    return IDOK;
}
