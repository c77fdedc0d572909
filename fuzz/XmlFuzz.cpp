// The XML document: parse any text, then walk every element, reading texts
// and attributes; the walk must visit each element at most once.
#include <algorithm>

#include "FuzzTarget.h"
#include "data/XmlDoc.h"

namespace {

void WalkAll(CXmlDoc& doc, int depth, long long& steps, long long limit)
{
    while (steps < limit && doc.FindElement()) {
        ++steps;
        (void)doc.GetElementText();
        (void)doc.GetAttribute("a");
        (void)doc.GetAttribute("n");
        if (depth < 300 && doc.EnterElement()) {
            WalkAll(doc, depth + 1, steps, limit);
            doc.LeaveElement();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The document is a NUL-terminated text; a NUL inside ends it early.
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXmlDoc doc;
    doc.SetDocument(text.c_str());
    const long long nTags = std::count(text.begin(), text.end(), '<');
    long long steps = 0;
    WalkAll(doc, 0, steps, nTags + 2);
    fuzz::FuzzCheck(steps <= nTags, "the walk visits each element at most once");
    (void)doc.FindElement("a");
    (void)doc.GetElementText();
    (void)doc.GetResult();
    return 0;
}
