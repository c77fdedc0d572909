/*
 * Keeps one list of live followers: the base constructor adds each, the destructor erases it.
 */
#include "charts/history/IndicatorRenameFollower.h"

#include <algorithm>

namespace {

std::vector<CIndicatorRenameFollower*>& Registry()
{
    // Built on first use, whatever the order of static initialization.
    static std::vector<CIndicatorRenameFollower*> followers;
    return followers;
}

}  // namespace

CIndicatorRenameFollower::CIndicatorRenameFollower()
{
    Registry().push_back(this);
}

CIndicatorRenameFollower::~CIndicatorRenameFollower()
{
    std::erase(Registry(), this);
}

const std::vector<CIndicatorRenameFollower*>& CIndicatorRenameFollower::Followers()
{
    return Registry();
}
