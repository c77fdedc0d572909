// Ex-rights records: the table "data\TVcq.dat", the server's events and the
// user's records beside it, the journal of a save a kill stopped and the text
// import, with every record's factors and description; then a start on those
// files (a save finished, damaged files told and made again of the others,
// files at odds told and the table made of what either held, no event of a
// whole table lost, the text's whole lines alone without them)
// and a run of visits of
// 除权管理 (records added, changed, moved, deleted), downloads and restarts,
// after each of which the table is what a plain model of the user's work
// says: the server's events with the user's last word on each day over them.
#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "DataTreeFuzz.h"
#include "ExRightUserModel.h"
#include "data/DataTables.h"
#include "data/ExRight.h"
#include "platform/File.h"

namespace {

using Key = std::pair<int, int>;  // code, date
using Values = std::tuple<int, int, int, int>;
using Rows = std::map<Key, Values>;

Values ValuesOf(const ExRightRecord& r)
{
    return {r.m_nBonusShares, r.m_nRightsShares, r.m_nRightsPrice, r.m_nDividend};
}

ExRightRecord RecordOf(const Key& key, const Values& v)
{
    ExRightRecord r;
    std::memset(&r, 0, sizeof r);
    r.m_nCode = key.first;
    r.m_nDate = key.second;
    std::tie(r.m_nBonusShares, r.m_nRightsShares, r.m_nRightsPrice, r.m_nDividend) = v;
    return r;
}

Rows RowsOf(const CExRightArray& records)
{
    Rows rows;
    for (int i = 0; i < records.GetSize(); ++i) {
        const ExRightRecord& r = *records.ElementAt(i);
        rows.emplace(Key(r.m_nCode, r.m_nDate), ValuesOf(r));
    }
    return rows;
}

using Model = ExRightUserModel<Key, Values>;

const int kCodes[] = {600000, 600036, 1};
const int kDates[] = {20231201, 20231205, 20240102, 20240105};

Values TakeValues(fuzz::Input& in)
{
    return {in.Byte() * 10, in.Byte() % 4 * 100, in.Byte() % 3 * 1000, in.Byte() * 10};
}

// The table holds what the model says, sorted, reserved words 0; the user's
// records hold their kind as the server's events make it.
void CheckTable(const Model& model)
{
    const CExRightArray& table = GetDataTables().m_exRights;
    for (int i = 0; i < table.GetSize(); ++i) {
        const ExRightRecord* p = table.ElementAt(i);
        if (i > 0) fuzz::FuzzCheck(ExRightRecord::IsBefore(*table.ElementAt(i - 1), *p), "records stay sorted");
        fuzz::FuzzCheck(p->m_nReserved[0] == 0 && p->m_nReserved[1] == 0 && p->m_nReserved[2] == 0 &&
                            p->m_nReserved[3] == 0,
                        "the table's reserved words are 0");
    }
    fuzz::FuzzCheck(RowsOf(table) == model.Table(), "the table is the server's events with the user's work over them");
    const CExRightArray user = GetDataTables().GetUserExRights();
    for (int i = 0; i < user.GetSize(); ++i) {
        const ExRightRecord& r = *user.ElementAt(i);
        const bool bServer = model.server.count(Key(r.m_nCode, r.m_nDate)) != 0;
        const int32_t nKind = r.m_nReserved[0];
        fuzz::FuzzCheck(nKind == EXRIGHT_USER_DELETED || nKind == (bServer ? EXRIGHT_USER_CHANGED : EXRIGHT_USER_ADDED),
                        "the user's record is of its kind over the server's events");
    }
}

// One visit of one stock: up to three edits of the records shown, as the
// dialog allows them (a date taken refuses an add or a move), written back.
void RunVisit(fuzz::Input& in, Model& model)
{
    const int nCode = kCodes[in.Byte() % 3];
    CExRightArray shown;
    shown.m_nOrder = 0;
    GetDataTables().GetStockExRights(shown, nCode);
    CExRightArray records = shown;
    const int nEdits = 1 + in.Byte() % 3;
    for (int k = 0; k < nEdits; ++k) {
        const uint8_t byEdit = in.Byte();
        const int nAt = records.GetSize() > 0 ? in.Byte() % records.GetSize() : -1;
        const int nDate = kDates[in.Byte() % 4];
        const Values v = TakeValues(in);
        if (byEdit % 4 == 0) {
            records.InsertSorted(RecordOf(Key(nCode, nDate), v));
            continue;
        }
        if (nAt < 0) continue;
        ExRightRecord rec = *records.ElementAt(nAt);
        if (byEdit % 4 == 3) {
            records.RemoveAt(nAt);
            continue;
        }
        if (byEdit % 4 == 2) rec.m_nDate = nDate;  // a move, its figures too
        std::tie(rec.m_nBonusShares, rec.m_nRightsShares, rec.m_nRightsPrice, rec.m_nDividend) = v;
        const int nOther = records.Find(rec);
        if (nOther >= 0 && nOther != nAt) continue;
        records.RemoveAt(nAt);
        records.InsertSorted(rec);
    }
    GetDataTables().SetStockExRights(records, nCode, shown);
    model.Visit(RowsOf(shown), RowsOf(records));
}

void RunDownload(fuzz::Input& in, Model& model)
{
    CExRightArray events;
    Rows server;
    const int nEvents = in.Byte() % 6;
    for (int k = 0; k < nEvents; ++k) {
        const Key key(kCodes[in.Byte() % 3], kDates[in.Byte() % 4]);
        const Values v = TakeValues(in);
        events.InsertSorted(RecordOf(key, v));
        server.emplace(key, v);
    }
    GetDataTables().RebuildExRights(events);
    model.server = server;
}

// Saved and started again: the files hold the table, and the start has it.
void RunRestart()
{
    fuzz::FuzzCheck(GetDataTables().SaveExRights(), "the scratch folder takes the save");
    const CExRightArray& table = GetDataTables().m_exRights;
    const std::string stored = fuzz::Scratch::Get().Read("data/TVcq.dat");
    fuzz::FuzzCheck(stored == std::string(reinterpret_cast<const char*>(table.GetData()),
                                          static_cast<size_t>(table.GetSize()) * sizeof(ExRightRecord)),
                    "data\\TVcq.dat holds the table");
    data_testing::ResetTables();
    GetDataTables().LoadExRights();
    // Files of one save agree: the start finds nothing to tell.
    fuzz::FuzzCheck(GetDataTables().GetExRightsNote().IsEmpty(), "a start on the files of a save tells nothing");
}

// What a loader takes is what a save writes: each record of a stock and a
// day, ascending, each key once; written again, the same bytes.
void CheckRead(const std::string& bytes, BOOL bUser)
{
    CExRightArray records;
    const BOOL bWhole = bUser ? ReadExRightUserRecords(bytes, records) : ReadExRightRecords(bytes, records);
    if (!bWhole) {
        fuzz::FuzzCheck(records.GetSize() == 0, "damaged bytes give no record");
        return;
    }
    for (int i = 0; i < records.GetSize(); ++i) {
        const ExRightRecord& r = *records.ElementAt(i);
        fuzz::FuzzCheck(r.IsOfStockAndDay(), "a record of a stock and a day");
        if (i > 0) fuzz::FuzzCheck(ExRightRecord::IsBefore(*records.ElementAt(i - 1), r), "ascending, each key once");
    }
    fuzz::FuzzCheck(std::string(reinterpret_cast<const char*>(records.GetData()),
                                static_cast<size_t>(records.GetSize()) * sizeof(ExRightRecord)) == bytes,
                    "the records read are the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const uint8_t byFlags = in.Byte();
    const BOOL bSkipFirst = byFlags & 1;
    const std::string binary = in.Run(40 * sizeof(ExRightRecord) + 3);
    const std::string serverBytes = in.Run(16 * sizeof(ExRightRecord) + 3);
    const std::string userBytes = in.Run(16 * sizeof(ExRightRecord) + 3);
    const std::string text = in.Run(4096);
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    // Bits 1 to 3: a folder with the server's events stored apart, one with
    // the user's records, one without the table (an older client's, whose
    // events are those of the text file).
    if (!(byFlags & 8)) scratch.Write("data/TVcq.dat", binary);
    else scratch.Write("data/.keep", "");
    if (byFlags & 2) scratch.Write("data/TVcqServer.dat", serverBytes);
    if (byFlags & 4) scratch.Write("data/TVcqUser.dat", userBytes);
    scratch.Write("tvcq.txt", text);
    // Bit 4: a save of those bytes stopped after its journal, which the
    // start finishes; bit 5: a journal of whatever bytes.
    const std::string journal =
        (byFlags & 16) ? MakeSaveJournal({{EXRIGHT_SERVER_FILE, serverBytes},
                                          {EXRIGHT_USER_FILE, userBytes},
                                          {EXRIGHT_TABLE_FILE, binary}})
                       : binary;
    if (byFlags & (16 | 32)) scratch.Write("data/TVcqSave.jnl", journal);

    CExRightArray table;
    LoadExRightFile("data\\TVcq.dat", table);
    ImportExRightText("tvcq.txt", table, bSkipFirst);
    for (int i = 0; i < table.GetSize(); ++i) {
        const ExRightRecord* p = table.ElementAt(i);
        if (i > 0) fuzz::FuzzCheck(ExRightRecord::IsBefore(*table.ElementAt(i - 1), *p), "records stay sorted");
        float f, o;
        p->GetForwardAdjust(&f, &o);
        p->GetBackwardAdjust(&f, &o);
        (void)p->GetDescription();
        fuzz::FuzzCheck(table.Find(*p) == i, "each record is found where it stands");
    }
    CExRightArray user;
    LoadExRightUserFile("data\\TVcqUser.dat", user);
    for (int i = 0; i < user.GetSize(); ++i) {
        const int32_t nKind = user.ElementAt(i)->m_nReserved[0];
        fuzz::FuzzCheck(nKind == EXRIGHT_USER_ADDED || nKind == EXRIGHT_USER_CHANGED || nKind == EXRIGHT_USER_DELETED,
                        "the user's records are of a known kind");
    }

    CheckRead(binary, FALSE);
    CheckRead(serverBytes, FALSE);
    CheckRead(userBytes, TRUE);

    // The start on these files; the model takes what it loaded.
    data_testing::ResetTables();
    GetDataTables().LoadExRights();
    // No start loses an event of a table it found whole (the table a save
    // the start finished wrote is these bytes too).
    CExRightArray wholeTable;
    if (!(byFlags & 8) && ReadExRightRecords(binary, wholeTable)) {
        for (int i = 0; i < wholeTable.GetSize(); ++i)
            fuzz::FuzzCheck(GetDataTables().m_exRights.Find(*wholeTable.ElementAt(i)) >= 0,
                            "every event of a whole table stays");
    }
    const std::vector<std::string> files = scratch.Files();
    fuzz::FuzzCheck(std::find(files.begin(), files.end(), "data/TVcqSave.jnl") == files.end(),
                    "the start leaves no journal");
    if ((byFlags & 8) && !(byFlags & (2 | 16 | 32))) {
        // Nothing stored: the events are those of the text's lines, the last
        // one with or without its line end, as 导入 takes them.
        CExRightArray lines;
        ImportExRightText("tvcq.txt", lines, TRUE);
        fuzz::FuzzCheck(RowsOf(GetDataTables().GetServerExRights()) == RowsOf(lines),
                        "a start on the text alone takes every line 导入 takes");
    }
    const CString strNote = GetDataTables().GetExRightsNote();
    if (byFlags & 16 && strNote.IsEmpty()) {
        fuzz::FuzzCheck(scratch.Read("data/TVcqServer.dat") == serverBytes && scratch.Read("data/TVcq.dat") == binary,
                        "the save the kill stopped is finished");
    }
    if (!strNote.IsEmpty() && strNote.Find("无法读取") < 0 && strNote.Find("无法另存") < 0) {
        // Every damaged file kept beside: the files were written again of
        // the table the start made.
        const CExRightArray& made = GetDataTables().m_exRights;
        fuzz::FuzzCheck(scratch.Read("data/TVcq.dat") ==
                            std::string(reinterpret_cast<const char*>(made.GetData()),
                                        static_cast<size_t>(made.GetSize()) * sizeof(ExRightRecord)),
                        "a damaged file is made again of the table");
    }
    Model model;
    model.server = RowsOf(GetDataTables().GetServerExRights());
    const CExRightArray loaded = GetDataTables().GetUserExRights();
    for (int i = 0; i < loaded.GetSize(); ++i) {
        const ExRightRecord& r = *loaded.ElementAt(i);
        const Key key(r.m_nCode, r.m_nDate);
        if (r.m_nReserved[0] == EXRIGHT_USER_DELETED) model.user[key] = std::nullopt;
        else model.user[key] = ValuesOf(r);
    }
    CheckTable(model);

    // Saves are flushed to the disk: two restarts at most keep runs quick.
    int nRestarts = 0;
    for (int nStep = 0; nStep < 24 && in.Left() > 0; ++nStep) {
        const uint8_t byStep = in.Byte() % 8;
        if (byStep < 5) {
            RunVisit(in, model);
        } else if (byStep < 7) {
            RunDownload(in, model);
        } else if (nRestarts < 2) {
            ++nRestarts;
            RunRestart();
        }
        CheckTable(model);
    }
    data_testing::ResetTables();
    return 0;
}
