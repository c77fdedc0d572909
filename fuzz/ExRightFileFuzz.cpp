// Ex-rights records: the binary file "data\TVcq.dat" and the text import,
// with every record's factors and description.
#include "DataTreeFuzz.h"
#include "data/ExRight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const BOOL bSkipFirst = in.Byte() & 1;
    const std::string binary = in.Run(40 * sizeof(ExRightRecord) + 3);
    const std::string text = in.Rest();
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write("TVcq.dat", binary);
    scratch.Write("tvcq.txt", text);

    CExRightArray table;
    LoadExRightFile("TVcq.dat", table);
    ImportExRightText("tvcq.txt", table, bSkipFirst);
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
