// Random, cut and damaged input for the XML parser and the bundle, gzip,
// zip and LZSS decoders: none may crash, hang, or write outside its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/BundleFile.h"
#include "data/LzssCodec.h"
#include "data/XmlDoc.h"
#include "platform/SystemPath.h"
#include "platform/UnzipFile.h"
#include "platform/Zip.h"

namespace fs = std::filesystem;

namespace {

// Walks every element reachable from the current position, reading texts
// and attributes; counts the steps so that a cycle in the index shows.
void WalkAll(CXmlDoc& doc, int depth, long long& steps, long long limit)
{
    // FindElement runs before the limit is tested, and both loops share one steps counter, so
    // reaching the limit in a nested call ends the outer loops as well.
    while (doc.FindElement() && steps < limit) {
        ++steps;
        (void)doc.GetElementText();
        (void)doc.GetAttribute("a");
        (void)doc.GetAttribute("b");
        // The cap of 200 bounds this function's own recursion; deeper elements are left out, which
        // can only lower the count. LeaveElement follows an EnterElement that succeeded, so the
        // position is restored for the next FindElement here.
        if (depth < 200 && doc.EnterElement()) {
            WalkAll(doc, depth + 1, steps, limit);
            doc.LeaveElement();
        }
    }
}

void CheckDocument(const std::string& text)
{
    CXmlDoc doc;
    // The result is ignored on purpose: a rejected document must still be walkable. The text
    // reaches the parser as a C string, so a NUL inside ends it early, while '<' is counted over
    // the whole string and stays an upper bound.
    doc.SetDocument(text.c_str());
    // Every element is visited at most once per walk.
    const long long nTags = std::count(text.begin(), text.end(), '<');
    long long steps = 0;
    // A limit of nTags + 2 stops an endless walk, yet lets steps pass nTags so that the check
    // below can fail.
    WalkAll(doc, 0, steps, nTags + 2);
    EXPECT_LE(steps, nTags) << "walk longer than the elements of: " << text.substr(0, 200);
    (void)doc.FindElement("a");
    (void)doc.GetElementText();
}

TEST(DecoderFuzz, XmlRandomDocuments)
{
    std::mt19937 rng(20240601);
    // '<' stands three times so that it is drawn more often. The backslash in "?\?-" keeps the
    // characters from being read as a trigraph.
    const std::string alphabet = "<<<>>//!!?\?--[[]]CDATA='\" \t\r\n&#;x0123abAB\x81\x5C\xB0\xA1\xFE";
    for (int iter = 0; iter < 4000; ++iter) {
        std::string text(rng() % 300, '\0');
        for (char& c : text)
            c = (rng() % 8 == 0) ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        CheckDocument(text);
    }
}

TEST(DecoderFuzz, XmlCutAndDamagedDocuments)
{
    const std::string good =
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><!DOCTYPE r [<!ENTITY e 'v'>]>"
        "<r a='1' b=\"&lt;2&gt;\"><list><item a='x'>标题 &amp; 1<![CDATA[<raw>]]></item><!-- c -->"
        "<item b=y><t>&#65;</t><e/></item></list><tail>end</tail></r>";
    // Runs from the empty text to the whole one, hence <=.
    for (size_t n = 0; n <= good.size(); ++n)
        CheckDocument(good.substr(0, n));
    std::mt19937 rng(7);
    for (int iter = 0; iter < 3000; ++iter) {
        std::string text = good;
        for (int k = 1 + rng() % 4; k > 0; --k)
            text[rng() % text.size()] = static_cast<char>(rng());
        CheckDocument(text);
    }
}

TEST(DecoderFuzz, XmlHostileShapesStayLinear)
{
    // Many open elements, then many end tags that match none of them, then
    // one that closes them all: each must cost little, not a walk of the stack.
    std::string text = "<r>";
    for (int i = 0; i < 60000; ++i)
        text += "<a>";
    // Comparing each of the 60000 end tags with each of the 60000 open elements would take 3.6
    // billion steps.
    for (int i = 0; i < 60000; ++i)
        text += "</b>";
    text += "</r>";
    CXmlDoc doc;
    EXPECT_FALSE(doc.SetDocument(text.c_str()));
    int n = 0;
    // No EnterElement is called, yet the elements nested in one another must all be found,
    // although the document was rejected.
    while (doc.FindElement("a"))
        ++n;
    EXPECT_EQ(60000, n);

    // Deep nesting, properly closed.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<d>";
    for (int i = 0; i < 100000; ++i)
        deep += "</d>";
    // The same object is loaded again after a failure, so nothing of the rejected document may
    // remain.
    EXPECT_TRUE(doc.SetDocument(deep.c_str()));
    int depth = 0;
    while (doc.FindElement("d") && doc.EnterElement())
        ++depth;
    // One less than the 100000 opened: the outermost d is not among those the search finds.
    EXPECT_EQ(99999, depth);

    // An unterminated quote runs the attribute scan to the end of the text.
    std::string quote = "<r><i a='" + std::string(500000, 'q');
    EXPECT_FALSE(doc.SetDocument(quote.c_str()));
}

// A bundle of random entries, some named to climb out of the destination.
std::string RandomBundle(std::mt19937& rng)
{
    static const char* names[] = {"a.txt", "Sub\\b.txt", "..\\up.txt", "\\abs.txt", "C:\\d.txt",
                                  "x/../../y.txt", "deep\\er\\c.BLK", "", "a.txt"};
    std::string out;
    for (int e = rng() % 5; e > 0; --e) {
        std::string name = names[rng() % (sizeof(names) / sizeof(names[0]))];
        if (rng() % 4 == 0)
            for (int k = rng() % 20; k > 0; --k)
                name += static_cast<char>(rng());
        // Brings the name to the fixed field width, cutting or padding it. One time in eight the
        // padding is 'n', which leaves the field without a terminating NUL.
        name.resize(CBundleFile::NAME_SIZE, rng() % 8 == 0 ? 'n' : '\0');
        // One length in six is an arbitrary 32-bit number, mostly far beyond the data that
        // follows.
        const uint32_t len = rng() % 6 == 0 ? rng() : rng() % 300;
        out += name;
        for (int b = 0; b < 4; ++b)
            out += static_cast<char>(len >> (8 * b));
        // The data may be shorter than the length says: with len 250 and a draw of 100, 100 bytes
        // follow. The minimum also keeps a huge len from being allocated here.
        out += std::string(std::min<uint32_t>(len, rng() % 400), 'z');
    }
    // The + 1 allows the uncut size and avoids a modulo by zero when there are no entries.
    if (rng() % 3 == 0)
        out.resize(rng() % (out.size() + 1));
    return out;
}

TEST(DecoderFuzz, BundlesNeverWriteOutsideTheDestination)
{
    testsupport::TempDir dir;
    SetAppFolder(FromRealPath(dir.path()));
    std::mt19937 rng(99);
    CBundleFile bundle;
    for (int iter = 0; iter < 150; ++iter) {
        const std::string plain = RandomBundle(rng);
        testsupport::WriteFileBytes(dir.file("plain.bvf"), plain);
        try {
            CZip("plain.bvf").SwapSize("Group.zip");
        } catch (const CZipException&) {
            FAIL() << "compressing failed";
        }
        if (rng() % 4 == 0) {
            // Damage the compressed form too.
            std::string zipped = testsupport::ReadFileBytes(dir.file("Group.zip"));
            // XOR with 1 to 255, never 0, so the chosen byte is sure to change.
            if (!zipped.empty())
                zipped[rng() % zipped.size()] ^= static_cast<char>(1 + rng() % 255);
            testsupport::WriteFileBytes(dir.file("Group.zip"), zipped);
        }
        // Success or failure is not checked; what counts is where files land, examined once after
        // all the rounds.
        bundle.Unpack("Group.zip", "Out\\Group");
    }
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        const std::string rel = fs::relative(e.path(), dir.path()).string();
        const bool allowed = rel == "plain.bvf" || rel == "Group.zip" || rel == "Out" || rel.rfind("Out/Group", 0) == 0;
        EXPECT_TRUE(allowed) << rel;
    }
}

TEST(DecoderFuzz, GzipAndZipReadersTakeGarbage)
{
    testsupport::TempDir dir;
    SetAppFolder(FromRealPath(dir.path()));
    std::mt19937 rng(5);
    std::string plain(20000, 'g');
    plain += "tail";
    testsupport::WriteFileBytes(dir.file("in.bin"), plain);
    CZip("in.bin").SwapSize("in.gz");
    const std::string gz = testsupport::ReadFileBytes(dir.file("in.gz"));
    for (int iter = 0; iter < 200; ++iter) {
        std::string bytes = gz.substr(0, rng() % (gz.size() + 1));
        if (rng() % 2 && !bytes.empty())
            bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255);
        if (rng() % 5 == 0)
            bytes.insert(0, "PK\x03\x04");
        testsupport::WriteFileBytes(dir.file("x.gz"), bytes);
        // Damaged input may still unpack or may throw CZipException with a message; another
        // exception type would fail the test.
        try {
            CUnzip("x.gz").SwapSize("x.out");
        } catch (const CZipException& e) {
            EXPECT_FALSE(e.GetString().IsEmpty());
        }
        CUnzipFile zip("x.gz");
        int entries = 0;
        if (zip.GoToFirstFile()) {
            // The cap of 100 ends the loop should a damaged directory lead round in a circle. A
            // read shorter than the buffer, zero or negative ends the inner loop.
            do {
                char buf[4096];
                if (zip.OpenCurrentFile())
                    while (zip.ReadCurrentFile(buf, sizeof(buf)) == 4096) {
                    }
                zip.CloseCurrentFile();
            } while (++entries < 100 && zip.GoToNextFile());
        }
    }
}

// A valid stream of literals and references over a text.
std::string LzssStream(const std::string& text)
{
    std::string bits;
    auto put = [&](unsigned v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits += ((v >> i) & 1) ? '1' : '0';
    };
    for (size_t i = 0; i < text.size();) {
        // The five bytes are not compared with those four back, so the decoded output has the
        // text's length but not necessarily its content.
        if (i >= 4 && i + 5 <= text.size() && i % 7 == 0) {
            put(0, 1);
            // For i = 7 the position is 1 + 3 = 4. The modulo keeps it within 1 to 4095, leaving 0
            // free for the end mark.
            put(1 + static_cast<unsigned>(i - 4) % 4095, 12);  // position of text[i-4]: W starts at 1
            // The length is stored less 2, so 3 means 5 bytes. At a distance of 4, the fifth byte
            // copied is the first one this reference wrote.
            put(3, 4);
            i += 5;
        } else {
            put(1, 1);
            put(static_cast<unsigned char>(text[i]), 8);
            ++i;
        }
    }
    // A reference flag and position 0 in 12 bits: the end mark, with no length after it.
    put(0, 13);
    std::string coded((bits.size() + 7) / 8, '\0');
    // Bits fill each byte from the top: bit 9 goes to byte 1 as 0x40.
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            coded[i / 8] = static_cast<char>(coded[i / 8] | (0x80 >> (i % 8)));
    std::string s = "JAPER";
    for (uint32_t v : {static_cast<uint32_t>(text.size()), static_cast<uint32_t>(coded.size())})
        for (int b = 0; b < 4; ++b)
            s += static_cast<char>(v >> (8 * b));
    return s + coded;
}

TEST(DecoderFuzz, LzssCutAndDamagedStreams)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "abcab" + std::to_string(i);
    const std::string stream = LzssStream(text);
    CLzssCodec codec;
    std::unique_ptr<BYTE[]> out;
    UINT n = 0;
    ASSERT_TRUE(codec.Decompress(reinterpret_cast<const BYTE*>(stream.data()), stream.size(), out, n));
    // The reference for the cut streams is this decoded output, not text, which the references
    // need not reproduce.
    const std::string full(reinterpret_cast<const char*>(out.get()), n);

    // A cut stream either fails or had already produced every byte.
    for (size_t len = 0; len < stream.size(); ++len) {
        if (codec.Decompress(reinterpret_cast<const BYTE*>(stream.data()), static_cast<UINT>(len), out, n)) {
            EXPECT_EQ(full, std::string(reinterpret_cast<const char*>(out.get()), n)) << len;
        } else {
            // The out pointer still holds an earlier result when a call fails, so the codec has to
            // clear it.
            EXPECT_EQ(nullptr, out.get());
        }
    }
    std::mt19937 rng(11);
    for (int iter = 0; iter < 3000; ++iter) {
        std::string bad = stream;
        // Damage starts after the 5-byte tag, so it reaches the two lengths as well as the coded
        // bits.
        for (int k = 1 + rng() % 3; k > 0; --k)
            bad[5 + rng() % (bad.size() - 5)] ^= static_cast<char>(1 + rng() % 255);
        if (codec.Decompress(reinterpret_cast<const BYTE*>(bad.data()), static_cast<UINT>(bad.size()), out, n)) {
            // The best yield is a reference: 1 + 12 + 4 = 17 bits for at most 15 + 2 = 17 bytes.
            // That is one byte per bit, or 8 per coded byte after the 13-byte header.
            EXPECT_LE(n, 8u * (bad.size() - 13));
        }
    }
    for (int iter = 0; iter < 2000; ++iter) {
        std::string junk = "JAPER";
        // Adds 1 to 64 bytes, so some inputs end inside the 8 bytes of lengths.
        for (int k = rng() % 64; k >= 0; --k)
            junk += static_cast<char>(rng());
        codec.Decompress(reinterpret_cast<const BYTE*>(junk.data()), static_cast<UINT>(junk.size()), out, n);
    }
}

}  // namespace
