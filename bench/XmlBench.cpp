// The XML document parser and a full walk over a 1 MB news index.
#include <benchmark/benchmark.h>

#include <string>

#include "data/XmlDoc.h"

namespace {

// Items are added whole until the text reaches nBytes, so the result runs past it by up to one
// item plus the closing tag; with nBytes 0 it holds no items.
std::string NewsIndex(size_t nBytes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<news>\r\n";
    for (int i = 0; xml.size() < nBytes; ++i) {
        xml += "  <item id=\"" + std::to_string(1000000 + i) + "\" kind='1'>\r\n"
               "    <title>上证指数收涨 &amp; 成交放大 " + std::to_string(i) + "</title>\r\n"
               "    <date>20240601</date><time>093000</time>\r\n"
               "    <url><![CDATA[/MorvaneServices/txt/news/" + std::to_string(i) + ".txt]]></url>\r\n"
               "  </item>\r\n";
    }
    xml += "</news>\r\n";
    return xml;
}

void BM_XmlParse(benchmark::State& state)
{
    const std::string xml = NewsIndex(1 << 20);
    CXmlDoc doc;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.SetDocument(xml.c_str()));
    // Counts the real text length, which is a little over the 1 << 20 asked for.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_XmlParse);

void BM_XmlParseAndWalk(benchmark::State& state)
{
    const std::string xml = NewsIndex(1 << 20);
    CXmlDoc doc;
    for (auto _ : state) {
        // The walk uses up the position in the document, so each round parses again; the time
        // therefore includes the parse that BM_XmlParse measures alone.
        doc.SetDocument(xml.c_str());
        size_t n = 0;
        while (doc.FindElement("item")) {
            n += doc.GetAttribute("id").GetLength();
            doc.EnterElement();
            if (doc.FindElement("title"))
                n += doc.GetElementText().GetLength();
            if (doc.FindElement("url"))
                n += doc.GetElementText().GetLength();
            // Pairs with EnterElement, so that the next search for an item runs among its
            // siblings, not inside it.
            doc.LeaveElement();
        }
        // Using the summed lengths keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_XmlParseAndWalk);

}  // namespace
