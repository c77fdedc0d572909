/*
 * Checks an MD5 class against known digests and an LZSS decoder against streams with known
 * contents. The decoder tests get their input from StreamWriter, which packs items into bits
 * behind a 13-byte header, or from Encode, which drives StreamWriter to compress a whole input.
 * Decode wraps the codec call and checks what it leaves behind on success and on failure. Most
 * tests pass many inputs through one codec or digest object, so state carried over from one input
 * to the next would show up as a wrong result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "data/LzssCodec.h"
#include "data/Md5.h"

namespace {

// ---------------------------------------------------------------- MD5

TEST(Md5, Rfc1321Suite)
{
    const struct
    {
        const char* text;
        const char* digest;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // GBK bytes D6 D0 CE C4 (narrow literals are GBK at run time).
        {"中文", "bcce109775e8e1972e9f5fcda3e12895"},
    };
    CMD5 md5;
    for (const auto& row : rows)
        EXPECT_STREQ(row.digest, md5.GetStringDigest(row.text)) << row.text;
}

// Padding adds one 0x80 byte and an 8-byte length, so 55 bytes just fill a 64-byte block (55 + 1 +
// 8) while 56 spill into a second. 119 and 120 repeat this one block later.
TEST(Md5, PaddingBoundaries)
{
    // Lengths around the 56-byte padding limit and the 64-byte block.
    const struct
    {
        size_t n;
        const char* digest;
    } rows[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
        {57, "652b906d60af96844ebd21b674f35e93"},  {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},  {65, "c743a45e0d2e6a95cb859adae0248435"},
        {119, "8a7bd0732ed6a28ce75f6dabc90e1613"}, {120, "5f61c0ccad4cac44c75ff505e1f1e537"},
        {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    CMD5 md5;
    for (const auto& row : rows)
        EXPECT_STREQ(row.digest, md5.GetStringDigest(std::string(row.n, 'a').c_str())) << row.n;
}

TEST(Md5, ResultBufferIsSharedAndOverwritten)
{
    CMD5 a, b;
    const char* first = a.GetStringDigest("abc");
    const char* second = b.GetStringDigest("");
    // Compares the addresses, not the text: two objects hand out the same buffer. The digest of
    // "abc" is therefore gone after the second call, and a caller that needs it must copy it
    // first.
    EXPECT_EQ(first, second);
    EXPECT_STREQ("d41d8cd98f00b204e9800998ecf8427e", first);
    EXPECT_EQ(32u, std::strlen(first));
}

// ---------------------------------------------------------------- LZSS

// Builds streams item by item, bits most significant first.
class StreamWriter
{
public:
    StreamWriter& Literal(unsigned char c)
    {
        Bits(1, 1);
        Bits(c, 8);
        return *this;
    }
    // Writes 17 bits. len is the raw field, and the decoder copies len + 2 bytes, so 0 to 15 stand
    // for 2 to 17. pos must not be 0, since a 0 flag with position 0 is the end marker.
    StreamWriter& Copy(unsigned pos, unsigned len)
    {
        Bits(0, 1);
        Bits(pos, 12);
        Bits(len, 4);
        return *this;
    }
    // The marker has no length field, so it takes 13 bits rather than 17.
    StreamWriter& End()
    {
        Bits(0, 1);
        Bits(0, 12);
        return *this;
    }
    // nTotal is the decoded length as the caller claims it, unchecked, which lets tests store a
    // false one. The second field is the true count of packed bytes.
    std::string Stream(uint32_t nTotal) const
    {
        std::string s = "JAPER";
        PutLe32(s, nTotal);
        PutLe32(s, static_cast<uint32_t>(m_bytes.size()));
        return s + m_bytes;
    }

private:
    static void PutLe32(std::string& s, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
    }
    void Bits(unsigned value, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            // A new byte starts as zero, so only 1 bits need setting and unused bits at the end
            // stay 0. Literal('A') writes 1 01000001, giving 0xA0 0x80 with m_nBit at 1.
            if (m_nBit == 0)
                m_bytes += '\0';
            if ((value >> i) & 1)
                m_bytes.back() = static_cast<char>(m_bytes.back() | (0x80 >> m_nBit));
            m_nBit = (m_nBit + 1) % 8;
        }
    }
    std::string m_bytes;
    int m_nBit = 0;
};

// A plain greedy encoder for round trips: at each byte, the longest window
// reference (2 to 17 bytes) that decodes to the input, else a literal.
std::string Encode(const std::string& in)
{
    unsigned char window[4096] = {};
    // Writing starts at position 1, as in the decoder; both sides must agree or every reference is
    // off.
    unsigned w = 1;
    StreamWriter out;
    size_t i = 0;
    while (i < in.size()) {
        unsigned bestPos = 0, bestLen = 0;
        const size_t room = std::min<size_t>(17, in.size() - i);
        // Position 0 is skipped because it would read as the end marker; a copy may still run
        // through it. On equal lengths the lowest position wins.
        for (unsigned p = 1; p < 4096 && bestLen < room; ++p) {
            unsigned len = 0;
            while (len < room) {
                // A byte written earlier in this same copy reads back as written.
                const unsigned at = (p + len) % 4096;
                // Distance of the read position ahead of the write position. Below len, this copy
                // has already overwritten that byte, so the window is stale there. With w = 2 and
                // p = 1, the second byte is read at 2, back is 0, and it must equal in[i].
                const unsigned back = (at + 4096 - w) % 4096;
                const unsigned char c = back < len ? static_cast<unsigned char>(in[i + back]) : window[at];
                if (c != static_cast<unsigned char>(in[i + len]))
                    break;
                ++len;
            }
            if (len > bestLen) {
                bestLen = len;
                bestPos = p;
            }
        }
        // Even a 2-byte copy pays: 17 bits against 18 for two literals.
        const unsigned n = bestLen >= 2 ? bestLen : 1;
        if (n >= 2)
            out.Copy(bestPos, n - 2);
        else
            out.Literal(static_cast<unsigned char>(in[i]));
        for (unsigned k = 0; k < n; ++k) {
            window[w] = static_cast<unsigned char>(in[i + k]);
            w = (w + 1) % 4096;
        }
        i += n;
    }
    out.End();
    return out.Stream(static_cast<uint32_t>(in.size()));
}

bool Decode(CLzssCodec& codec, const std::string& stream, std::string& out)
{
    std::unique_ptr<BYTE[]> buf;
    // A nonzero start value shows that a refused stream really sets the length to 0.
    UINT n = 12345;
    const BOOL ok = codec.Decompress(reinterpret_cast<const BYTE*>(stream.data()), static_cast<UINT>(stream.size()),
                                     buf, n);
    if (!ok) {
        EXPECT_EQ(nullptr, buf.get());
        EXPECT_EQ(0u, n);
        return false;
    }
    // Expected for a decoded length of 0 too. The checks here are EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_NE(nullptr, buf.get());
    out.assign(reinterpret_cast<const char*>(buf.get()), n);
    return true;
}

// The five packed bytes hold 39 bits: 1 01000001 for "A", then 0, position 000000000001 and length
// 0001 (1 + 2 = 3 bytes), then 13 zero bits as the end marker and one bit of padding.
TEST(Lzss, KnownStreamBytes)
{
    // Literal "A", copy of 3 from position 1 (reading what it writes), end.
    const unsigned char raw[] = {'J', 'A', 'P', 'E', 'R', 4, 0, 0, 0, 5, 0, 0, 0, 0xA0, 0x80, 0x04, 0x40, 0x00};
    CLzssCodec codec;
    std::string out;
    ASSERT_TRUE(Decode(codec, std::string(reinterpret_cast<const char*>(raw), sizeof(raw)), out));
    EXPECT_EQ("AAAA", out);
}

TEST(Lzss, ItemsAndWindow)
{
    const struct
    {
        const char* what;
        std::string stream;
        std::string expected;
    } rows[] = {
        {"L=0 copies 2", StreamWriter().Literal('x').Literal('y').Copy(1, 0).End().Stream(4), "xyxy"},
        {"L=15 copies 17", StreamWriter().Literal('z').Copy(1, 15).End().Stream(18), std::string(18, 'z')},
        {"P=W-1 repeats the byte just written",
         StreamWriter().Literal('a').Literal('b').Copy(2, 3).End().Stream(7), "abbbbbb"},
        {"unwritten window bytes are zero", StreamWriter().Copy(100, 1).End().Stream(3), std::string(3, '\0')},
        {"copy cut at the stored length", StreamWriter().Literal('q').Copy(1, 15).Stream(5), "qqqqq"},
        {"no end marker needed at the stored length", StreamWriter().Literal('k').Stream(1), "k"},
        {"length 0, whatever follows", StreamWriter().Literal('k').Stream(0), ""},
        {"window wraps", [] {
             // The literals fill positions 1 to 4095 and 'n' lands at 0, so the copy reads 4095
             // and then 0, "mn". That makes 4095 + 1 + 2 = 4098 bytes.
             StreamWriter w;
             for (int i = 0; i < 4095; ++i)
                 w.Literal('m');
             // W has wrapped to 0; position 0 now holds the 4096th byte.
             return w.Literal('n').Copy(4095, 0).End().Stream(4098);
         }(),
         std::string(4095, 'm').append("nmn")},
    };
    CLzssCodec codec;  // one codec for every stream: each starts afresh
    for (const auto& row : rows) {
        std::string out;
        ASSERT_TRUE(Decode(codec, row.stream, out)) << row.what;
        EXPECT_EQ(row.expected, out) << row.what;
    }

    // Header only, length 0.
    std::string out = "x";
    ASSERT_TRUE(Decode(codec, StreamWriter().Stream(0), out));
    EXPECT_EQ("", out);
}

TEST(Lzss, RefusedStreams)
{
    const std::string good = StreamWriter().Literal('a').Literal('b').Copy(1, 2).End().Stream(6);
    std::string badMagic = good;
    badMagic[0] = 'j';
    std::string huge = StreamWriter().Literal('a').Stream(0xFFFFFFFFu);
    // The 7 padding bits read as a copy flag and only 6 of its 12 position bits, so decoding stops
    // after one byte.
    std::string tooLong = StreamWriter().Literal('a').Stream(9);  // 9 bits cannot give 9 bytes
    const struct
    {
        const char* what;
        std::string stream;
    } rows[] = {
        {"empty", ""},
        {"12 bytes", good.substr(0, 12)},
        {"wrong magic", badMagic},
        {"stream cut short", good.substr(0, good.size() - 2)},
        {"end marker before the stored length", StreamWriter().Literal('a').End().Stream(2)},
        {"stored length beyond what the bits can give", huge},
        {"bits run out", tooLong},
    };
    CLzssCodec codec;
    for (const auto& row : rows) {
        std::string out;
        EXPECT_FALSE(Decode(codec, row.stream, out)) << row.what;
    }
    std::string out;
    // Refusals must not spoil the codec for the next stream.
    ASSERT_TRUE(Decode(codec, good, out));
    EXPECT_EQ("ababab", out);
    std::unique_ptr<BYTE[]> buf;
    UINT n = 0;
    // A size of 20 exceeds the 13-byte header, so the null pointer is the reason for refusal, not
    // the length.
    EXPECT_FALSE(codec.Decompress(nullptr, 20, buf, n));
}

TEST(Lzss, RoundTrips)
{
    // The fixed seed gives the same bytes on every run.
    std::mt19937 rng(1234);
    std::string random(3000, '\0');
    for (char& c : random)
        c = static_cast<char>(rng());
    std::string text;
    // Well past the 4096-byte window, so the write position wraps several times.
    while (text.size() < 12000)
        text += "上海证券交易所 600000 浦发银行 10.25 +0.13; ";
    const std::string inputs[] = {"", "a", std::string(5000, '\0'), std::string(300, 'x'), random, text,
                                  text + random + text};
    CLzssCodec codec;
    for (const std::string& in : inputs) {
        const std::string stream = Encode(in);
        std::string out;
        ASSERT_TRUE(Decode(codec, stream, out)) << in.size();
        EXPECT_EQ(in, out) << in.size();
        // inputs[4] is the random block, told apart by address. It is nearly all literals at 9
        // bits a byte, so its stream grows; short inputs are left out as well.
        if (in.size() > 1000 && &in != &inputs[4]) {
            EXPECT_LT(stream.size(), in.size()) << "references were used";
        }
    }
}

}  // namespace
