/*
 * Queues messages in a ring of heap blocks, with delayed freeing. Push fills the slot after the
 * last write; the reader calls NextRead, GetSlotData and then ReleaseRead. Released blocks are
 * parked with a time stamp instead of deleted, so a pointer from GetSlotData outlives the release
 * until a later Push finds the block old enough.
 */
#include "net/L2DecodeData.h"

#include <cstring>
#include <ctime>

namespace {

LONG MonotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<LONG>(ts.tv_sec);
}

}  // namespace

L2DecodeData::L2DecodeData() : m_pfnClock(&MonotonicSeconds), m_nDropped(0)
{
    // Must precede Reset, which deletes whatever the slots point to.
    for (Block*& p : m_slots) p = nullptr;
    Reset();
}

L2DecodeData::~L2DecodeData()
{
    for (Block*& p : m_slots) {
        delete p;
        p = nullptr;
    }
    for (Block* p : m_parked) delete p;
    m_parked.clear();
}

void L2DecodeData::Reset()
{
    for (Block*& p : m_slots) {
        delete p;
        p = nullptr;
    }
    m_nReadLap = 0;
    m_nReadIndex = -1;
    m_nWriteLap = 0;
    m_nWriteIndex = -1;
    // Both counters start at -1, so their difference, the unread count, is 0.
    m_dWrites = -1.0;
    m_dReads = -1.0;
}

int L2DecodeData::GetCount() const
{
    return static_cast<int>(m_dWrites - m_dReads);
}

BOOL L2DecodeData::IsFull() const
{
    return m_dWrites - m_dReads > L2_RING_FULL - 1;
}

LONG L2DecodeData::Now() const
{
    return m_pfnClock ? m_pfnClock() : MonotonicSeconds();
}

void L2DecodeData::Park(Block* pBlock)
{
    pBlock->nStamp = Now();
    m_parked.push_back(pBlock);
}

void L2DecodeData::Push(const BYTE* pMessage, int nLength)
{
    if (IsFull()) {
        // The oldest unread message goes; a later push of the same data
        // replaces what it carried.
        NextRead();
        ReleaseRead();
        ++m_nDropped;
    }
    Block* pBlock = new Block;
    pBlock->nStamp = 0;
    std::memset(pBlock->data, 0, sizeof(pBlock->data));
    // Longer messages are cut to 8192 bytes; shorter ones keep a zeroed tail.
    if (pMessage && nLength > 0)
        std::memcpy(pBlock->data, pMessage, nLength < L2_BLOCK_DATA ? static_cast<size_t>(nLength) : L2_BLOCK_DATA);

    LONG nSlot = m_nWriteIndex + 1;
    if (nSlot >= L2_RING_SLOTS) {
        nSlot = 0;
        ++m_nWriteLap;
    }
    // A slot can still be occupied here if it was read but not released.
    if (m_slots[nSlot]) Park(m_slots[nSlot]);
    m_slots[nSlot] = pBlock;
    m_nWriteIndex = nSlot;
    m_dWrites += 1.0;
    FreeDueParked();
}

void L2DecodeData::FreeDueParked()
{
    LONG now = Now();
    // Blocks are parked in time order, so the first young one ends the loop. One parked at second
    // 10 goes at 12, not at 11.
    while (!m_parked.empty() && now - m_parked.front()->nStamp > 1) {
        delete m_parked.front();
        m_parked.pop_front();
    }
}

int L2DecodeData::NextRead()
{
    if (GetCount() <= 0) return -1;
    LONG nSlot = m_nReadIndex + 1;
    if (nSlot >= L2_RING_SLOTS) {
        nSlot = 0;
        ++m_nReadLap;
    }
    m_nReadIndex = nSlot;
    m_dReads += 1.0;
    return nSlot;
}

const BYTE* L2DecodeData::GetSlotData(int nSlot) const
{
    if (nSlot < 0 || nSlot >= L2_RING_SLOTS || !m_slots[nSlot]) return nullptr;
    return m_slots[nSlot]->data;
}

void L2DecodeData::ReleaseRead()
{
    if (m_nReadIndex < 0 || m_nReadIndex >= L2_RING_SLOTS) return;
    if (m_slots[m_nReadIndex]) {
        Park(m_slots[m_nReadIndex]);
        m_slots[m_nReadIndex] = nullptr;
    }
}
