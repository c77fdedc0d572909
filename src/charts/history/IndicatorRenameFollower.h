// What shows indicator names outside the K-line charts and must follow a
// rename (the stock page's indicator bar), or draws K-line charts in a window
// of its own. Each one is known while it lives, so CHisPic::RenameIndicator
// reaches every one that is open.
#pragma once

#include <vector>

#include "platform/CString.h"

class CIndicatorRenameFollower
{
public:
    CIndicatorRenameFollower(const CIndicatorRenameFollower&) = delete;
    CIndicatorRenameFollower& operator=(const CIndicatorRenameFollower&) = delete;

    // The indicator strOld is now strNew in the formula list and the files.
    virtual void FollowIndicatorRename(const CString& strOld, const CString& strNew) = 0;

    // Every follower alive, oldest first.
    static const std::vector<CIndicatorRenameFollower*>& Followers();

protected:
    CIndicatorRenameFollower();
    virtual ~CIndicatorRenameFollower();
};
