// What shows ex-rights events (a chart's marks and adjusted prices) and must
// follow every change of the shared table (CDataTables::AddExRightsWatcher).
#pragma once

class CExRightsWatcher
{
public:
    CExRightsWatcher() = default;
    virtual ~CExRightsWatcher() = default;
    CExRightsWatcher(const CExRightsWatcher&) = delete;
    CExRightsWatcher& operator=(const CExRightsWatcher&) = delete;
    // The table the screens read changed (records of any stock); told on
    // the UI thread only.
    virtual void OnExRightsChanged() = 0;
};
