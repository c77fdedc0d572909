// The receive ring: whole data messages wait here between the socket's receive
// notification and the main view's drain timer, both on the UI thread.
#pragma once

#include <deque>

#include "platform/WinTypes.h"

constexpr int L2_RING_SLOTS = 800;
constexpr int L2_RING_FULL = 790;  // unread messages at which the ring counts as full
constexpr int L2_BLOCK_DATA = 8192;

class L2DecodeData
{
public:
    // One message: the time it was parked (0 before) and the message bytes.
    struct Block
    {
        LONG nStamp;
        BYTE data[L2_BLOCK_DATA];
    };

    L2DecodeData();
    ~L2DecodeData();
    L2DecodeData(const L2DecodeData&) = delete;
    L2DecodeData& operator=(const L2DecodeData&) = delete;

    // Empties the ring (its blocks are freed; parked blocks stay parked).
    void Reset();
    int GetCount() const;
    BOOL IsFull() const;
    // Stores a copy of one whole message. Never waits: a full ring gives up
    // its oldest unread message to make room, because the only drain runs on
    // this same thread.
    void Push(const BYTE* pMessage, int nLength);
    // Advances to the next unread message and returns its slot, -1 when none.
    int NextRead();
    // The message bytes in a slot, NULL for an empty or invalid slot.
    const BYTE* GetSlotData(int nSlot) const;
    // Parks the block of the slot read last and empties the slot.
    void ReleaseRead();

    // Seconds of a clock that keeps counting across midnight; parked blocks
    // are freed when they are more than one second old on it. Tests set their
    // own clock.
    typedef LONG (*ClockFn)();
    void SetClock(ClockFn pfnClock) { m_pfnClock = pfnClock; }
    int GetParkedCount() const { return static_cast<int>(m_parked.size()); }
    int GetDroppedCount() const { return m_nDropped; }

    LONG m_nReadLap;
    LONG m_nReadIndex;
    LONG m_nWriteLap;
    LONG m_nWriteIndex;
    Block* m_slots[L2_RING_SLOTS];
    std::deque<Block*> m_parked;
    double m_dWrites;
    double m_dReads;

private:
    void Park(Block* pBlock);
    void FreeDueParked();
    LONG Now() const;

    ClockFn m_pfnClock;
    int m_nDropped;
};
