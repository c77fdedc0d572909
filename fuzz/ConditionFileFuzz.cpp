// Condition files of the three screening folders: the records a folder's
// loader keeps must save and load again to the same conditions, and each
// kept condition describes itself.
#include "FuzzTarget.h"
#include "screening/ConditionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const int nFolder = in.Byte() % 3;
    const std::string bytes = in.Rest();
    ConditionList conditions;
    ParseConditionFile(bytes, nFolder, conditions);
    std::vector<const CXGCondition*> view;
    for (const auto& c : conditions) {
        (void)c->Describe();
        view.push_back(c.get());
    }
    const std::string saved = MakeConditionFile(view);
    ConditionList again;
    ParseConditionFile(saved, nFolder, again);
    fuzz::FuzzCheck(again.size() == conditions.size(), "a saved condition file loads the same conditions");
    std::vector<const CXGCondition*> view2;
    for (const auto& c : again) view2.push_back(c.get());
    fuzz::FuzzCheck(MakeConditionFile(view2) == saved, "a saved condition file saves the same bytes");
    return 0;
}
