// What shows ex-rights events (a chart's marks and adjusted prices) and must
// follow every change of the shared table: watching starts with the object.
#pragma once

#include "platform/StoreWatcher.h"

class CExRightsWatcher
{
public:
    CExRightsWatcher() : m_watch(STORED_EX_RIGHTS, [this](const StoreChange&) { OnExRightsChanged(); }) {}
    virtual ~CExRightsWatcher() = default;
    CExRightsWatcher(const CExRightsWatcher&) = delete;
    CExRightsWatcher& operator=(const CExRightsWatcher&) = delete;
    // The table the screens read changed (records of any stock); told on
    // the UI thread only.
    virtual void OnExRightsChanged() = 0;

private:
    CStoreWatcher m_watch;
};
