// The file open and save-as dialogs over QFileDialog. The filter is the
// system's "text|pattern|text|pattern||"; the chosen path comes back as a
// system path (GBK).
#pragma once

#include <functional>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;

class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a path chosen, else IDCANCEL.
    virtual int DoModal();
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;

    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    DWORD m_dwFlags;
    CString m_strFilter;
    CWnd* m_pParentWnd;

private:
    CString m_strPath;
};

namespace platform_testing {
// Answers every file dialog in place of the user: the path to take (a system
// path), or an empty text for Cancel. An empty hook restores the dialog.
using FileDialogHook = std::function<CString(const CFileDialog& dlg)>;
void SetFileDialogHook(FileDialogHook hook);
}  // namespace platform_testing
