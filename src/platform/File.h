// Binary files named by system paths. Failures are return values.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

struct stat;

class CFile
{
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Sharing modes have no counterpart here; they are accepted and ignored.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        // A link at the path is not followed: the open fails, and so does
        // one of anything but a plain file.
        modeNoFollow = 0x4000,
        // The open does not wait (for a FIFO's writer, say).
        modeNonBlocking = 0x0100,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // modeCreate creates the file or truncates it (unless modeNoTruncate);
    // without modeCreate the file must exist. Folders are not created.
    BOOL Open(const CString& sysPath, UINT nOpenFlags);
    // Creates a file for writing that is not there yet: it fails when any
    // entry, a file or a link, already has the name, so the bytes never go
    // where a planted link points.
    BOOL CreateNew(const CString& sysPath);
    // Bytes read; 0 at the end, on failure or when not open.
    UINT Read(void* lpBuf, UINT nCount);
    // TRUE when every byte was written.
    BOOL Write(const void* lpBuf, UINT nCount);
    // The new position from the start, -1 on failure.
    LONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    LONGLONG SeekToEnd() { return Seek(0, end); }
    // Length in bytes, 0 when not open.
    ULONGLONG GetLength() const;
    // The status of the open file (fstat); FALSE when not open.
    BOOL GetStatus(struct stat& st) const;
    ULONGLONG GetPosition() const;
    BOOL SetLength(ULONGLONG nNewLen);
    // Pushes written bytes to the disk.
    BOOL Flush();
    void Close();
    BOOL IsOpen() const { return m_fd >= 0; }
    // The system path given to Open.
    const CString& GetFilePath() const { return m_strPath; }

private:
    int m_fd = -1;
    CString m_strPath;
};

// Opens a file for writing made new: a file or link left at the name is
// removed first (a link itself, not what it points to).
BOOL OpenFreshFile(CFile& file, const CString& sysPath);
// Opens a new file beside the target under a temporary name of this run
// (strTemp), as a save makes its own, also for a download's bytes before they
// replace the target: a run killed while writing it leaves it to the next
// start's RemoveStaleSaveFiles.
BOOL OpenTempFileBeside(CFile& file, const CString& strTarget, CString& strTemp);
// Renames a plain file to such a temporary name beside it (strTemp), so that
// a kill while the run still works on it leaves it to the same sweep.
BOOL MoveToTempBeside(const CString& sysPath, CString& strTemp);

// Reads a whole file; FALSE (and out empty) when it cannot be read. With
// pStatus, the status of the file the bytes were read from (taken as it was
// opened).
BOOL ReadWholeFile(const CString& sysPath, std::string& out, struct stat* pStatus = nullptr);
// The same for a plain file of at most nMaxBytes: anything else (a FIFO or a
// device, opened without waiting; a folder; a longer file, which is not read
// at all) gives FALSE and out empty.
BOOL ReadPlainFile(const CString& sysPath, std::string& out, ULONGLONG nMaxBytes, struct stat* pStatus = nullptr);
// Replaces a file whole: writes a temporary file beside it, flushes it to the
// disk and renames it over the target. On any failure the old file is left as
// it was and the temporary file is removed. The folder must exist. A file
// that may not be written (no write permission at all, or none for this
// process) is left alone and the save fails.
BOOL SaveFileAtomically(const CString& sysPath, std::string_view bytes);
// Replaces several files whole as one save: every file's new bytes are
// written and flushed beside it, and every old file kept under a second name,
// before any is renamed over its target; when one cannot be written or
// renamed, the targets renamed already get their old files back (a target
// that did not exist goes again), so all stay as they were. Each file as
// SaveFileAtomically (a file that may not be written fails the save).
// Before the first rename the new bytes of all the files are written whole to
// the journal (strJournal, beside them): a start that calls FinishFilesSave
// before it reads them finds the files of one save, all old or all new,
// wherever a kill stopped the save. A journal an earlier save left is
// finished first (FinishFilesSave); while it cannot be, the save fails and
// leaves it. One such save runs at a time.
struct FileToSave
{
    CString strPath;
    std::string_view bytes;
};
BOOL SaveFilesAtomically(const std::vector<FileToSave>& files, const CString& strJournal);
// Completes a save of SaveFilesAtomically that a kill stopped after its
// journal was written: every file named in the journal is written from it,
// then the journal goes. A journal that is not whole, or names a file not
// among strPaths, is removed unused. Only a plain file of at most nMaxBytes
// is read as a journal (SaneJournalLength of the files it replaces): any
// other entry at its name is moved aside unread, under the first free name
// of the damaged copies ("TVcqSave.jnl" -> "TVcqSaveBad.jnl"). FALSE only
// when a save was there and a file could not be written: the journal then
// stays until its files have landed, and SaveFilesAtomically, which finishes
// it before it writes its own, fails while it cannot be. pResult tells the
// caller what was found.
enum class SaveJournalState {
    None,        // no journal
    Finished,    // its save completed, the journal removed
    Dropped,     // not a whole journal of these files: removed unused
    Unfinished,  // a file could not be written: the journal stays
    SetAside,    // no plain file of a sane length: moved aside unread
};
struct SaveJournalFinish
{
    SaveJournalState nState = SaveJournalState::None;
    // Unfinished: the journal's bytes (ParseSaveJournal gives the save's
    // files) and the file that could not be written.
    std::string journal;
    CString strFailed;
    // SetAside: the name it has now beside its old one; empty when none was
    // free or it could not be moved.
    CString strAside;
};
BOOL FinishFilesSave(const CString& strJournal, const std::vector<CString>& strPaths,
                     ULONGLONG nMaxBytes = 64ULL << 20, SaveJournalFinish* pResult = nullptr);
// The longest journal of a save of files of nFilesBytes together: a few
// times that, with room for a first save beside files that are small or not
// there yet.
ULONGLONG SaneJournalLength(ULONGLONG nFilesBytes);
// The journal's bytes of a save, and the files read back from them (FALSE
// for bytes that are not a whole journal; the views point into `bytes`).
std::string MakeSaveJournal(const std::vector<FileToSave>& files);
BOOL ParseSaveJournal(std::string_view bytes, std::vector<FileToSave>& files);
// The same without forcing anything to the disk: a reader sees the old file
// or the new one, never a part. For files that only tell a watcher the state
// of the moment (a lost one after a crash is no loss).
BOOL ReplaceFileUnflushed(const CString& sysPath, std::string_view bytes);

// Makes what was made, renamed or removed in a real folder durable (the
// folder's own entries; its parent is not touched).
void SyncFolderEntries(const std::string& realFolder);
// Makes everything written, made, renamed or removed so far on the file
// system that holds the real path durable, in one request (for many files
// written unflushed that must all be on the disk before one step).
void SyncFileSystemOf(const std::string& realPath);

// Removes the temporary files that saves of runs now gone left beside their
// targets in the folder and, nDepth levels down, in the folders below it
// (links are not followed, hidden folders are passed over): a kill during a
// save leaves one. A file of a process still running is left to it unless it
// is a day old. The number removed. A non-zero *pnAbort stops the walk
// before the next folder.
int RemoveStaleSaveFiles(const CString& sysFolder, int nDepth = 0, const std::atomic<int>* pnAbort = nullptr);

// Keeps the bytes of a damaged file (a system folder with its backslash, a
// name and an extension: "TVNewsBak", ".dat") under the first of the names
// base+ext, base+"2"+ext .. base+"9"+ext that is free or already holds
// exactly these bytes, so an earlier copy, a good backup or a file the
// program cannot read is never replaced. The name used; empty when none
// could be written.
constexpr int kDamagedCopies = 9;
// The nth of those names (from 1).
CString DamagedCopyName(const char* pszBase, const char* pszExt, int n);
CString KeepDamagedCopy(const CString& sysFolder, const char* pszBase, const char* pszExt, std::string_view bytes);

namespace platform_testing {
// Until ClearWriteFailure, every SaveFileAtomically fails once it has written
// n bytes of its temporary file, as a full disk would.
void FailWritesAfter(long long nBytes);
void ClearWriteFailure();
// Until ClearKillAtSaveStep, the nth step of a save of several files (a
// file written, an old one kept, the journal written, a rename, ...; counted
// from 1 over every such save and its completion at a start) kills the
// process with SIGKILL, as a kill from outside would.
void KillAtSaveStep(int nStep);
void ClearKillAtSaveStep();
// The same right after the nth disk step of any kind (see DiskStep) this
// process takes from the call on: a kill at any point of work that writes
// several files.
void KillAtDiskStep(int nStep);

// What the program does to the disk, step by step, for a test that works out
// what a power cut may leave: files made, written, cut, synced; entries
// renamed, linked, removed; folders made and synced. Paths are real paths.
struct DiskStep
{
    enum Kind { Create, Write, Truncate, SyncFile, SyncFolder, Rename, Link, Unlink, MakeFolder, SyncAll };
    Kind kind;
    std::string path;
    std::string to;        // Rename, Link: the new name
    long long nAt = 0;     // Write: the offset; Truncate: the new length
    std::string bytes;     // Write
};
// Until StopRecordingDiskSteps, every step of this process is appended to
// *pSteps (the platform's own file and folder calls only).
void RecordDiskSteps(std::vector<DiskStep>* pSteps);
void StopRecordingDiskSteps();
// Noted by the platform where it takes such a step.
void NoteDiskStep(DiskStep::Kind kind, const std::string& path, const std::string& to = std::string(),
                  long long nAt = 0, std::string_view bytes = std::string_view());
bool RecordingDiskSteps();
// While on, a sync is noted as made but not asked of the disk: a test that
// works out from the notes what a power cut leaves needs no real one.
void NoteSyncsOnly(bool bOn);
}  // namespace platform_testing
