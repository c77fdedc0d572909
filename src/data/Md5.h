// MD5 message digest (RFC 1321) of a text, as 32 lowercase hex characters.
#pragma once

#include <cstddef>
#include <cstdint>

class CMD5
{
public:
    CMD5() = default;
    virtual ~CMD5() = default;

    // Digest of the bytes of psz up to its NUL. The text lives in one buffer
    // shared by every call: copy it before asking for another digest.
    const char* GetStringDigest(const char* psz);

private:
    struct Context
    {
        uint32_t state[4];
        uint64_t nBits;
        unsigned char buffer[64];
    };

    static void Init(Context& ctx);
    static void Update(Context& ctx, const unsigned char* p, size_t n);
    static void Final(Context& ctx, unsigned char digest[16]);
    static void Transform(uint32_t state[4], const unsigned char block[64]);

    static char s_szDigest[33];
};
