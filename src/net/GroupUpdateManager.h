// The sector-file update after a login: asks the quote server whether the
// files of the Group folder are current, assembles the package it sends in
// numbered chunks, and replaces the Group folder with the package's content.
#pragma once

#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CDataTables;
class CViewServices;

// Serial of the sector-update request (fixed).
constexpr DWORD GROUP_UPDATE_SERIAL = 20081424;
// The largest package accepted (bytes).
constexpr DWORD MAX_GROUP_PACKAGE = 64u << 20;
// The most chunks a package may be announced in.
constexpr int MAX_GROUP_CHUNKS = 65536;
// Size of the chunk header at the front of each 11260 body.
constexpr int GROUP_CHUNK_HEADER = 24;

class CGroupUpdateManager
{
public:
    enum State : int {
        STATE_NONE = 0,
        STATE_REQUESTED = 1,
        STATE_RECEIVING = 2,
        STATE_COMPLETE = 3,
        STATE_WRITTEN = 4,
        STATE_UNPACKED = 5,
        STATE_FINISHED = 6,
    };

    CGroupUpdateManager();
    virtual ~CGroupUpdateManager();
    CGroupUpdateManager(const CGroupUpdateManager&) = delete;
    CGroupUpdateManager& operator=(const CGroupUpdateManager&) = delete;

    // Date and time of the installed sector data from the first line of
    // "Group\UpdateTime.txt"; both 0 when it cannot be read.
    void ReadUpdateTime();
    // Queues the request 11259 on the view's quote socket; nothing without
    // the main frame and the view.
    void SendUpdateRequest();
    // One whole 11260 message (header and body).
    void InRecvGroupUpdateTimeData(const BYTE* pMessage, int nLength);
    // Withdraws the standing request.
    void Cancel();
    // Cancel, then frees the package buffer.
    void Cleanup();
    void GetProgress(int& nState, DWORD& nReceived, DWORD& nTotal) const;
    // Deletes everything below the folder and the folder itself; the result
    // of the last removal.
    static BOOL DeleteFolder(const CString& strPath);
    // Writes "Group.zip"; FALSE when it could not be written.
    BOOL WritePackage();
    // Unpacks "Group.zip" into a fresh folder and puts its files in place in
    // "Group" only when every file was unpacked. A mark beside Group stands
    // while they are put in place (see FinishGroupUpdate).
    BOOL UnpackPackage();
    // The class folders the last package put in place (its top folders).
    std::vector<CString> m_installedClasses;

    CDataTables* m_pTables;
    CViewServices* m_pView;
    BOOL m_bRequested;
    int m_nUpdateDate;
    int m_nUpdateTime;
    std::vector<BYTE> m_pData;
    DWORD m_nTotal;
    DWORD m_nReceived;
    int m_nState;

private:
    // The exchange ends: done flag, state 6, request withdrawn, buffer freed.
    void Finish();
    // Chunk numbers seen so far (index n - 1), and the count announced.
    std::vector<bool> m_chunksSeen;
    int m_nChunkCount;
    int m_nChunksArrived;
};

// For the start, before anything reads Group: a package whose install a kill
// or a power cut stopped is put in place whole again from "Group.zip" (every
// class then holds the new day's files, the stamp last); without one, a copy
// an update left unpacked goes. TRUE when a package was put in place.
BOOL FinishGroupUpdate();

// Parses a date and time text ("2024-01-02 15:30:00", "2024/1/2 15:30:00",
// "20240102 153000", a date alone); FALSE when it is none of these.
BOOL ParseUpdateTime(const CString& strText, int& nDate, int& nTime);
