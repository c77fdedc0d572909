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

// How many times longer than on a quiet machine a wait for something may last
// now: 1 + the load per core (the busier of the load averages of the last
// one and five minutes), so a machine at a load of 40 on 8 cores allows
// six times as long. TVORK_WAIT_SCALE=N in the environment sets it
// (a CI runner whose load the container cannot see). At most
// kMaxMachineScale. scripts/wait-scale.sh gives the same figure to the scripts.
constexpr int kMaxMachineScale = 16;
int MachineScale();
// How many times longer a wait for something to happen may last in this
// build on this machine: MachineScale(), times 4 under the sanitizers, whose
// programs run several times slower. A wait's limit only keeps a test that
// would never see the thing happen from hanging; no test measures anything
// by it, so a generous limit costs nothing when the thing happens.
int WaitScale();
// The limit of a wait of timeoutMs in this build.
inline int ScaledWaitMs(int timeoutMs)
{
    return timeoutMs * WaitScale();
}

// The Qt application object, made once: a core application unless the
// program made a widget application before (the GUI tests' main does).
void EnsureCoreApp();
// Runs the event loop until cond holds or timeoutMs (scaled, see WaitScale)
// passes; the last value of cond.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000);
// Runs the event loop for ms, in every build (a pause, not a limit); it
// handles what is already waiting at least once, however late the thread
// runs.
void PumpFor(int ms);

// The flags the kernel shows for the mapping that holds p (the VmFlags line
// of /proc/self/smaps, e.g. "rd wr mr mw me ac hg"); empty when no mapping
// holds it.
std::string MappingFlags(const void* p);
// Whether the mapping that holds p starts on a 2 MiB boundary and is marked
// for huge pages.
bool InHugePageMapping(const void* p);

}  // namespace testsupport
