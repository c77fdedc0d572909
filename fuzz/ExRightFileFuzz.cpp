// Ex-rights records: the binary file "data\TVcq.dat", the user's records
// beside it and the text import, with every record's factors and
// description; the user's records laid over the table stand there as noted.
#include "DataTreeFuzz.h"
#include "data/ExRight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t byFlags = in.Byte();
    const BOOL bSkipFirst = byFlags & 1;
    const BOOL bServerTable = (byFlags >> 1) & 1;
    const std::string binary = in.Run(40 * sizeof(ExRightRecord) + 3);
    const std::string userBytes = in.Run(16 * sizeof(ExRightRecord) + 3);
    const std::string text = in.Rest();
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("TVcq.dat", binary);
    scratch.Write("TVcqUser.dat", userBytes);
    scratch.Write("tvcq.txt", text);

    CExRightArray table;
    LoadExRightFile("TVcq.dat", table);
    ImportExRightText("tvcq.txt", table, bSkipFirst);
    CExRightArray user;
    LoadExRightUserFile("TVcqUser.dat", user);
    for (int i = 0; i < user.GetSize(); ++i) {
        const int32_t nKind = user.ElementAt(i)->m_nReserved[0];
        fuzz::FuzzCheck(nKind == EXRIGHT_USER_ADDED || nKind == EXRIGHT_USER_CHANGED || nKind == EXRIGHT_USER_DELETED,
                        "the user's records are of a known kind");
    }
    ApplyUserExRights(table, user, bServerTable);
    for (int i = 0; i < user.GetSize(); ++i) {
        const ExRightRecord& mine = *user.ElementAt(i);
        const ExRightRecord* p = table.ElementAt(table.Find(mine));
        if (mine.m_nReserved[0] == EXRIGHT_USER_DELETED) {
            fuzz::FuzzCheck(p == nullptr, "a deleted record leaves the table");
            continue;
        }
        fuzz::FuzzCheck(p && p->m_nDividend == mine.m_nDividend && p->m_nBonusShares == mine.m_nBonusShares &&
                            p->m_nRightsShares == mine.m_nRightsShares && p->m_nRightsPrice == mine.m_nRightsPrice &&
                            p->m_nReserved[0] == 0,
                        "the user's record stands in the table as noted");
    }
    for (int i = 0; i < table.GetSize(); ++i) {
        const ExRightRecord* p = table.ElementAt(i);
        if (i > 0) fuzz::FuzzCheck(ExRightRecord::IsBefore(*table.ElementAt(i - 1), *p), "records stay sorted");
        float f, o;
        p->GetForwardAdjust(&f, &o);
        p->GetBackwardAdjust(&f, &o);
        (void)p->GetDescription();
        (void)table.Find(*p);
    }
    return 0;
}
