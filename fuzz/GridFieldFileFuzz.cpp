// Column files of the quote lists and the DDE list: 40-byte records, read,
// written and read again.
#include <cstring>

#include "FuzzTarget.h"
#include "blocks/GridField.h"
#include "platform/SystemPath.h"

// Feeds the whole input to the column file loader as one file, then saves the loaded columns,
// loads them again and compares the two sets. A refused input still goes through the second half,
// with no columns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const std::string bytes = in.Rest();
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    // Must come before the GetAppFolder calls below, since it also makes the scratch folder the
    // application folder.
    scratch.Reset();
    scratch.Write("User/TVDDE12801024.dat", bytes);

    CGridFieldArray fields;
    const BOOL bRead = LoadGridFieldFile(GetAppFolder() + "User\\TVDDE12801024.dat", fields);
    // With 40-byte records, 80 bytes must give two columns and 81 bytes none; an empty file counts
    // as whole and must load as zero columns.
    const bool bWhole = bytes.size() % GRID_FILE_RECORD_SIZE == 0;
    fuzz::FuzzCheck(bRead == (bWhole ? TRUE : FALSE), "only a length of whole records is read");
    fuzz::FuzzCheck(fields.size() == (bWhole ? bytes.size() / GRID_FILE_RECORD_SIZE : 0), "one column a record");
    for (const CGridField* p : fields)
        fuzz::FuzzCheck(p->GetCaption().GetLength() < GRID_CAPTION_SIZE, "captions end inside their field");

    // What is written reads back the same.
    fuzz::FuzzCheck(SaveGridFieldFile(GetAppFolder() + "User\\again.dat", fields) == TRUE, "the file is written");
    CGridFieldArray again;
    fuzz::FuzzCheck(LoadGridFieldFile(GetAppFolder() + "User\\again.dat", again) == TRUE, "and read again");
    fuzz::FuzzCheck(again.size() == fields.size(), "with every column");
    for (size_t i = 0; i < fields.size() && i < again.size(); ++i) {
        BYTE a[GRID_FIELD_SIZE], b[GRID_FIELD_SIZE];
        fields[i]->ToBytes(a);
        again[i]->ToBytes(b);
        // Compares the two loads with each other, not with the input's bytes.
        fuzz::FuzzCheck(std::memcmp(a, b, sizeof(a)) == 0, "byte for byte");
    }
    ClearGridFields(fields);
    ClearGridFields(again);
    return 0;
}
