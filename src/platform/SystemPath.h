// System paths: the system names its files with backslashes, relative to the
// application folder ("Group\TVGoods.dat"), on a file system that ignores
// case. These functions map such names onto the real file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

// The application folder as a system path (GBK, backslashes, trailing
// backslash). Defaults to the current directory when the program starts.
CString GetAppFolder();
// Points the application folder elsewhere (start-up, tests). A missing
// trailing backslash is added; a relative folder is taken from the current
// directory.
void SetAppFolder(const CString& folder);

// True for "\x", "/x": such a path does not lie in the application folder.
BOOL IsAbsoluteSystemPath(const CString& sysPath);
// The system path of a file: absolute paths as they are, others prefixed with
// the application folder.
CString ToAbsoluteSystemPath(const CString& sysPath);

// The real (UTF-8, slash-separated, absolute) path of a system path. Each
// component is matched without regard to ASCII case against what exists, so
// "data\x" and "Data\y" lie in one folder; components that do not exist yet
// keep the caller's spelling. Forward slashes are accepted too.
std::string ToRealPath(const CString& sysPath);
// The system path (GBK, backslashes) of a real UTF-8 path.
CString FromRealPath(const std::string& realPath);

// Creates every folder of the path up to its last backslash, reusing a folder
// that exists under another case.
BOOL MakeSureDirectoryPathExists(const CString& sysPath);
// Creates one folder (its parent must exist); TRUE when it exists afterwards.
BOOL CreateDirectory(const CString& sysPath);
// Removes an empty folder.
BOOL RemoveDirectory(const CString& sysPath);

// TRUE when a regular file (FileExists) or a folder (FolderExists) is there.
BOOL FileExists(const CString& sysPath);
BOOL FolderExists(const CString& sysPath);
// A file or a folder stands at the path.
BOOL PathExists(const CString& sysPath);
// A symbolic link stands at the path (whatever it points to, if anything).
BOOL IsLink(const CString& sysPath);
// TRUE when one of the folders of a system path, after its first nFrom bytes
// (a folder trusted as it is, ending in a separator), is a symbolic link: a
// file placed or deleted there would land wherever the link points.
BOOL HasLinkedFolder(const CString& sysPath, int nFrom);
// The system path of a file a server names: strBase + strName for a name,
// relative to strBase, below its sub-folder pszFolder ("" for anywhere below
// strBase; ASCII case ignored, the name's own spelling kept), whose folders
// below pszFolder are plain folders or not there yet, none a link. Empty for
// any other name (absolute, "..", a drive, elsewhere, through a link).
CString ConfinedPath(const CString& strBase, const char* pszFolder, const CString& strName);
// Size of a file in bytes, -1 when it is not there.
LONGLONG GetFileSize(const CString& sysPath);
// Last modification time of a file (seconds since 1970), 0 when it is not there.
LONGLONG GetFileModifiedTime(const CString& sysPath);

BOOL DeleteFile(const CString& sysPath);
// Renames a file, replacing the target if there is one.
BOOL MoveFileReplace(const CString& from, const CString& to);
// Copies a file; with bFailIfExists an existing target is left alone and the
// copy fails. The target is written atomically.
BOOL CopyFile(const CString& from, const CString& to, BOOL bFailIfExists);

// Kinds of entries ListFolder returns.
enum : int { LIST_FILES = 1, LIST_FOLDERS = 2, LIST_ALL = 3 };
// The names (GBK, no folder part) of the entries of a folder matching a
// pattern with * and ? (ASCII case ignored; NULL or "" means "*"), sorted by
// name, without "." and "..". Empty when the folder does not exist.
std::vector<CString> ListFolder(const CString& folder, const char* pattern, int nKinds = LIST_ALL);

// Deletes every file directly in the folder (not its sub-folders); a file
// that cannot be deleted stays. Always TRUE.
BOOL EmptyFolder(const CString& folder);
// Searches the folder tree depth first, in listing order (files and folders
// together, each folder searched where it is listed), for a file whose title
// (the name without its extension) contains the text (an empty text matches
// every title); TRUE with the text replaced by the file's path (the folder
// as given joined with the names), FALSE with the text unchanged.
BOOL FindFileRecursive(const CString& folder, CString& strText);

// Wildcard match with * and ?, ASCII case ignored, GBK characters as units.
BOOL MatchWildcardNoCase(const char* name, const char* pattern);
// Equality of GBK texts with ASCII letters folded; the trail byte of a
// double-byte character is compared exactly.
BOOL EqualNoCaseGbk(std::string_view a, std::string_view b);
