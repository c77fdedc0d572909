// Helpers shared by the test programs.
#pragma once

#include <string>

#include "platform/CString.h"

namespace testsupport {

// A fresh, empty folder under the system's temporary folder, removed again
// when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Reads a whole file; empty when it does not exist.
std::string ReadFileBytes(const std::string& path);
// Writes a whole file, creating its folders.
void WriteFileBytes(const std::string& path, const std::string& bytes);

// The UTF-8 text of GBK bytes, for readable assertions.
std::string U8(const CString& s);

}  // namespace testsupport
