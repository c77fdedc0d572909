// The settings-file functions on any file: values, the section and key lists
// into buffers of every small size (each exactly as large as it is said to
// be, so a write past it shows), numbers, and a write read back.
#include <memory>

#include "FuzzTarget.h"
#include "platform/Profile.h"

namespace {

const char kFile[] = "fuzz.ini";

// Reads into a heap buffer of exactly nSize bytes and checks the list form:
// the return is below nSize and the bytes up to it end with a NUL.
void ReadInto(LPCSTR section, LPCSTR key, DWORD nSize)
{
    std::unique_ptr<char[]> buf(new char[nSize ? nSize : 1]);
    const DWORD n = GetPrivateProfileString(section, key, "dflt", buf.get(), nSize, kFile);
    if (nSize == 0) {
        fuzz::FuzzCheck(n == 0, "no room, nothing read");
        return;
    }
    fuzz::FuzzCheck(n < nSize, "the count leaves room for the terminator");
    fuzz::FuzzCheck(buf[n] == '\0', "the text ends with a NUL");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    const DWORD nSize = in.Byte() % 40;
    const std::string section = in.Run(16);
    const std::string key = in.Run(16);
    const std::string value = in.Run(32);
    fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Reset();
    scratch.Write(kFile, in.Rest());

    ReadInto(nullptr, nullptr, nSize);
    ReadInto(section.c_str(), nullptr, nSize);
    ReadInto(section.c_str(), key.c_str(), nSize);
    for (DWORD n : {0u, 1u, 2u, 3u}) ReadInto(nullptr, nullptr, n);
    (void)GetPrivateProfileInt(section.c_str(), key.c_str(), 7, kFile);
    (void)GetProfileText(section.c_str(), key.c_str(), "d", kFile);

    // A written value reads back as written (names and values without line
    // ends, brackets or "=", which the file format cannot hold).
    auto plain = [](const std::string& s) {
        if (s.empty()) return false;
        for (char c : s)
            if (c <= ' ' || c > '~' || std::strchr("=[];\"'", c)) return false;
        return true;
    };
    if (plain(section) && plain(key) && plain(value)) {
        if (WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kFile)) {
            const CString back = GetProfileText(section.c_str(), key.c_str(), "", kFile);
            fuzz::FuzzCheck(back == CString(value.c_str()), "a written value reads back");
        }
    }
    WritePrivateProfileString(section.c_str(), nullptr, nullptr, kFile);
    return 0;
}
