// The stock record's cache of shared data sets: one set per (kind, key),
// counted by its holders. Kept apart from the history set itself, which
// workers use on their own without the intraday subscription.
#include <new>

#include "data/Goods.h"
#include "data/HisDataSet.h"
#include "data/MinuteDataSet.h"

CHisDataSet* CGoods::GetDataSet(int nKind, int nKey, BOOL bSubscribe)
{
    auto subscribe = [&](CHisDataSet* pSet) {
        if (!bSubscribe || pSet->m_bSubscribed) return;
        pSet->m_bSubscribed = TRUE;
        pSet->Subscribe();
    };
    for (CHisDataSet* pSet : m_dataSets) {
        if (pSet->m_nKind == nKind && pSet->m_nKey == nKey) {
            ++pSet->m_nRefCount;
            subscribe(pSet);
            return pSet;
        }
    }
    CHisDataSet* pSet = nKind == DATASET_INTRADAY ? new (std::nothrow) CMinuteDataSet : new (std::nothrow) CHisDataSet;
    if (pSet == nullptr)
        return nullptr;
    pSet->m_pOwner = this;
    pSet->m_nKind = nKind;
    pSet->m_nKey = nKey;
    pSet->Load();
    pSet->m_nRefCount = 1;
    m_dataSets.push_back(pSet);
    subscribe(pSet);
    return pSet;
}

void CGoods::ReleaseDataSet(CHisDataSet* pSet)
{
    if (pSet == nullptr)
        return;
    for (auto it = m_dataSets.begin(); it != m_dataSets.end(); ++it) {
        CHisDataSet* pHeld = *it;
        if (pHeld->m_nKind != pSet->m_nKind || pHeld->m_nKey != pSet->m_nKey)
            continue;
        if (--pHeld->m_nRefCount <= 0) {
            if (pHeld->m_bSubscribed) pHeld->Unsubscribe();
            pHeld->Save();
            m_dataSets.erase(it);
            delete pHeld;
        }
        return;
    }
}
