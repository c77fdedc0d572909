/*
 * Computes an MD5 digest and writes it as hex text. GetStringDigest takes one Context through
 * Init, Update and Final in that order. Update passes whole 64-byte blocks to Transform and keeps
 * the remainder in the context, and Final sends its padding through Update as well.
 */
#include "data/Md5.h"

#include <cstdio>
#include <cstring>

char CMD5::s_szDigest[33];

namespace {

// n must stay within 1 to 31, since a shift by 32 is undefined; kShift holds 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
inline uint32_t LoadLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Per-step shift amounts and sine-derived constants of the four rounds.
constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

void CMD5::Init(Context& ctx)
{
    ctx.state[0] = 0x67452301;
    ctx.state[1] = 0xefcdab89;
    ctx.state[2] = 0x98badcfe;
    ctx.state[3] = 0x10325476;
    ctx.nBits = 0;
    std::memset(ctx.buffer, 0, sizeof(ctx.buffer));
}

void CMD5::Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLe32(block + 4 * i);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        // g picks the message word. Each round of 16 steps uses every word once, in its own order:
        // step 17 takes word (5 * 17 + 1) % 16 = 6.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t t = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = t;
    }
    // The block's result is added to the state it started from, modulo 2^32, which chains the
    // blocks.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof(x));
}

void CMD5::Update(Context& ctx, const unsigned char* p, size_t n)
{
    // The bit count also tells how full the buffer is: after 70 bytes it is 560, and 70 & 63
    // leaves 6 bytes held.
    size_t used = static_cast<size_t>((ctx.nBits >> 3) & 63);
    ctx.nBits += static_cast<uint64_t>(n) << 3;
    if (used) {
        // Tops up a part-filled block first: with 60 held and 10 new, 4 complete the block and 6
        // end up in the buffer.
        const size_t take = (n < 64 - used) ? n : 64 - used;
        std::memcpy(ctx.buffer + used, p, take);
        used += take;
        p += take;
        n -= take;
        if (used < 64)
            return;
        Transform(ctx.state, ctx.buffer);
    }
    for (; n >= 64; p += 64, n -= 64)
        Transform(ctx.state, p);
    if (n)
        std::memcpy(ctx.buffer, p, n);
}

void CMD5::Final(Context& ctx, unsigned char digest[16])
{
    // Taken before the padding, because Update adds the padding to nBits too.
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(ctx.nBits >> (8 * i));

    // 0x80, zeros up to 56 modulo 64, then the bit count.
    static const unsigned char kPadding[64] = {0x80};
    const size_t used = static_cast<size_t>((ctx.nBits >> 3) & 63);
    // At least one byte is added, so the 0x80 always fits. With 3 bytes held 53 follow, and the
    // length ends that block; with 60 held there is no room for the length, so 60 follow and it
    // ends the next one.
    const size_t nPad = (used < 56) ? 56 - used : 120 - used;
    Update(ctx, kPadding, nPad);
    Update(ctx, length, 8);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<unsigned char>(ctx.state[i] >> (8 * j));
    // Leaves the context unusable until Init runs again.
    std::memset(&ctx, 0, sizeof(ctx));
}

const char* CMD5::GetStringDigest(const char* psz)
{
    Context ctx;
    Init(ctx);
    // A null pointer gives the digest of an empty text.
    if (psz)
        Update(ctx, reinterpret_cast<const unsigned char*>(psz), std::strlen(psz));
    unsigned char digest[16];
    Final(ctx, digest);
    // Size 3 covers two digits and a NUL, which the next pair overwrites; the last NUL lands at
    // index 32.
    for (int i = 0; i < 16; ++i)
        std::snprintf(s_szDigest + 2 * i, 3, "%02x", digest[i]);
    return s_szDigest;
}
