// The objects that follow one piece of shared state, told in turn when it
// changes. A watcher told may make or free others: each one still listed
// when its turn comes is told once, and one freed meanwhile is skipped.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/Sync.h"

template <class T>
class CWatcherList
{
public:
    void Add(T* p)
    {
        CSingleLock lock(&m_lock, TRUE);
        if (p && std::find(m_items.begin(), m_items.end(), p) == m_items.end()) m_items.push_back(p);
    }
    void Remove(T* p)
    {
        CSingleLock lock(&m_lock, TRUE);
        std::erase(m_items, p);
    }
    // Calls tell(p) for every watcher listed now and still listed at its turn.
    template <class F>
    void Tell(F tell)
    {
        std::vector<T*> items;
        {
            CSingleLock lock(&m_lock, TRUE);
            items = m_items;
        }
        for (T* p : items)
            if (Holds(p)) tell(p);
    }

private:
    bool Holds(T* p)
    {
        CSingleLock lock(&m_lock, TRUE);
        return std::find(m_items.begin(), m_items.end(), p) != m_items.end();
    }

    CCriticalSection m_lock;
    std::vector<T*> m_items;
};
