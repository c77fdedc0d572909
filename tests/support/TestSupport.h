// Helpers shared by the test programs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QObject;

#include "MachineScale.h"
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

// A bundle of the files (name as the bundle holds it, bytes), compressed as
// the server sends its sector package.
std::string MakeBundlePackage(const std::vector<std::pair<std::string, std::string>>& files);

// MachineScale, WaitScale and ScaledLimit (a wait's limit that follows the
// load while the wait runs) are in MachineScale.h.

// The Qt application object, made once: a core application unless the
// program made a widget application before (the GUI tests' main does).
void EnsureCoreApp();
// Runs the event loop until cond holds or timeoutMs (scaled, following the
// load while it runs: ScaledLimit) passes; the last value of cond.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000);
// Runs the event loop for ms, in every build (a pause, not a limit); it
// handles what is already waiting at least once, however late the thread
// runs. Only for what must NOT happen meanwhile, or for a pause the program's
// own timing asks for: a check of something that does happen waits for it
// (PumpUntil), as a loaded machine may take any time to get there.
void PumpFor(int ms);
// Calls f once from the event loop of context's thread when a limit of
// timeoutMs (scaled, following the load: ScaledLimit) has passed, unless
// context goes first: what ends a dialog's own loop should a test never get
// to close it.
void AtLimit(QObject* context, int timeoutMs, std::function<void()> f);

// The flags the kernel shows for the mapping that holds p (the VmFlags line
// of /proc/self/smaps, e.g. "rd wr mr mw me ac hg"); empty when no mapping
// holds it.
std::string MappingFlags(const void* p);
// Whether the mapping that holds p starts on a 2 MiB boundary and is marked
// for huge pages.
bool InHugePageMapping(const void* p);

}  // namespace testsupport
