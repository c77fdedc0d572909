/*
 * Hands addresses, files and programs to the desktop and turns the outcome into the numeric
 * results callers of the Windows functions expect. ShellExecute sorts its target into URL or path
 * and sends both through Open, while ExecProgram and StartDesktopCalculator start a process
 * directly. Two separate hooks, one for opening and one for starting programs, replace the real
 * action when set.
 */
#include "platform/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "platform/Gbk.h"
#include "platform/SystemPath.h"

namespace {

ShellOpenHook g_hook = nullptr;

// Results as the system reports them.
constexpr intptr_t kOpened = 33;
constexpr intptr_t kFileNotFound = 2;
constexpr intptr_t kNoHandler = 31;
constexpr intptr_t kBadCall = 0;

// Matches only the listed prefixes, ignoring case, so a drive path such as C:\a.txt is treated as
// a file.
bool IsUrl(const CString& s)
{
    static const char* const schemes[] = {"http://", "https://", "ftp://", "mailto:", "file://"};
    for (const char* scheme : schemes) {
        const int n = static_cast<int>(std::strlen(scheme));
        if (s.GetLength() >= n && s.Left(n).CompareNoCase(scheme) == 0) return true;
    }
    return false;
}

bool Open(const QUrl& url)
{
    const std::string text = url.toString().toStdString();
    if (g_hook) return g_hook(text.c_str());
    return QDesktopServices::openUrl(url);
}

}  // namespace

intptr_t ShellExecute(CWnd*, LPCTSTR lpOperation, LPCTSTR lpFile, LPCTSTR, LPCTSTR lpDirectory, int)
{
    if (lpOperation && CString(lpOperation).CompareNoCase("open") != 0) return kBadCall;
    // A missing or empty target, like an invalid URL further down, gives the same 0 as an unknown
    // verb.
    if (!lpFile || !*lpFile) return kBadCall;
    CString target = lpFile;
    target.Trim();
    if (IsUrl(target)) {
        const QUrl url(GbkToQString(target), QUrl::TolerantMode);
        if (!url.isValid()) return kBadCall;
        return Open(url) ? kOpened : kNoHandler;
    }
    // A file or folder: relative to the folder given, else to the
    // application folder.
    CString sysPath = target;
    // A leading slash or backslash, or a colon in second place as in C:\a.txt, makes the path
    // absolute and lpDirectory is ignored. Otherwise a.txt with C:\data becomes C:\data\a.txt.
    const bool absolute = target.GetLength() > 0 && (target[0] == '\\' || target[0] == '/' ||
                                                     (target.GetLength() > 1 && target[1] == ':'));
    if (!absolute && lpDirectory && *lpDirectory) {
        CString dir = lpDirectory;
        if (dir.Right(1) != "\\" && dir.Right(1) != "/") dir += "\\";
        sysPath = dir + target;
    }
    if (!FileExists(sysPath) && !FolderExists(sysPath)) return kFileNotFound;
    const std::string real = ToRealPath(sysPath);
    return Open(QUrl::fromLocalFile(QString::fromStdString(real))) ? kOpened : kNoHandler;
}

ShellOpenHook SetShellOpenHook(ShellOpenHook hook)
{
    // The previous hook is returned so that the caller can put it back afterwards.
    ShellOpenHook old = g_hook;
    g_hook = hook;
    return old;
}

namespace {
ExecProgramHook g_execHook = nullptr;
}  // namespace

ExecProgramHook SetExecProgramHook(ExecProgramHook hook)
{
    ExecProgramHook old = g_execHook;
    g_execHook = hook;
    return old;
}

intptr_t ExecProgram(const CString& strPath, int)
{
    // The hook comes before the existence check, so it also sees paths that do not exist;
    // ShellExecute checks first.
    if (g_execHook) return g_execHook(strPath.GetString());
    if (strPath.IsEmpty() || !FileExists(strPath)) return 2;
    const std::string real = ToRealPath(strPath);
    return QProcess::startDetached(QString::fromStdString(real), QStringList()) ? 33 : 0;
}

intptr_t StartDesktopCalculator()
{
    static const char* const kCalculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc",
                                               "qalculate-gtk"};
    for (const char* pszName : kCalculators) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(pszName));
        if (path.isEmpty()) continue;
        // The hook is asked only once a calculator is found, so without one the result is 2 even
        // with a hook set. The first one found decides: if it fails to start, the next is not
        // tried.
        if (g_execHook) return g_execHook(QStringToGbk(path).GetString());
        return QProcess::startDetached(path, QStringList()) ? 33 : 0;
    }
    return 2;
}
