// Helpers shared by the test programs.
#pragma once

#include <functional>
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

// The Qt application object, made once: a core application unless the
// program made a widget application before (the GUI tests' main does).
void EnsureCoreApp();
// Runs the event loop until cond holds or timeoutMs passes; the last value of cond.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000);
// Runs the event loop for a while.
void PumpFor(int ms);

}  // namespace testsupport
