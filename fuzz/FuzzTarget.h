// What every fuzz target includes: the libFuzzer entry point and small helpers
// to take typed values from the input, and a scratch application folder for
// targets that read and write files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"

// Called once per input by libFuzzer, or by the replay main for every corpus
// file. Returns 0; a finding is a crash, a sanitizer report or FuzzCheck.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Reads typed values off the front of the input; past its end every value
// reads as 0 and every run of bytes as empty, so a short input is still a
// whole case.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_p(data), m_n(size) {}

    size_t Left() const { return m_n; }
    uint8_t Byte()
    {
        if (m_n == 0) return 0;
        --m_n;
        return *m_p++;
    }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint32_t Long() { return static_cast<uint32_t>(Word() | (static_cast<uint32_t>(Word()) << 16)); }
    // Up to n bytes.
    std::string Bytes(size_t n)
    {
        n = n < m_n ? n : m_n;
        std::string out(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        m_n -= n;
        return out;
    }
    // A run whose length (up to nMax) comes first in the input.
    std::string Run(size_t nMax) { return Bytes(nMax ? Word() % (nMax + 1) : 0); }
    std::string Rest() { return Bytes(m_n); }

private:
    const uint8_t* m_p;
    size_t m_n;
};

// A run of input as a decoder's body: its bytes and their number.
inline const unsigned char* BodyOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}
inline int LengthOf(const std::string& s)
{
    return static_cast<int>(s.size());
}

// A listening TCP socket on a free loopback port, for targets that play a
// server; aborts when none can be had. Returns the socket, its port in nPort.
int ListenOnLoopback(int& nPort, bool bNonBlocking);

// A property of the code under test that an input broke: reports it and
// aborts, so libFuzzer keeps the input and the replay test fails.
void FuzzCheck(bool bHolds, const char* pszWhat);

// A folder of its own for this process, made the application folder on first
// use and emptied by Reset before each input. Paths are real (UTF-8) paths.
class Scratch
{
public:
    static Scratch& Get();
    // Empties the folder and makes it the application folder again.
    void Reset();
    const std::string& Root() const { return m_root; }
    std::string File(std::string_view rel) const { return m_root + "/" + std::string(rel); }
    void Write(std::string_view rel, std::string_view bytes) const;
    std::string Read(std::string_view rel) const;
    // Every regular file below the folder, relative, sorted.
    std::vector<std::string> Files() const;

private:
    Scratch();
    std::string m_root;
    // The modification time given to the folder when it was last emptied
    // (seconds; 0 before that): the same time again means nothing came in.
    long m_nEmptiedStamp = 0;
};

}  // namespace fuzz
