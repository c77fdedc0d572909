// How much longer than on a quiet machine something may take now, and limits
// that follow it while they run. No Qt: the test watchdog (TestWatchdog.cpp)
// shares it with the test programs.
#pragma once

#include <chrono>

namespace testsupport {

// How many times longer than on a quiet machine a wait for something may last
// now: 1 + the load per core (the busier of the load averages of the last
// one and five minutes), so a machine at a load of 40 on 8 cores allows
// six times as long. The cores are those the process may run on
// (MachineCores), as scripts/wait-scale.sh counts them. TVORK_WAIT_SCALE=N in the environment sets it
// (a CI runner whose load the container cannot see). At most
// kMaxMachineScale. scripts/wait-scale.sh gives the same figure to the scripts.
constexpr int kMaxMachineScale = 16;
int MachineScale();
// The processors this process may run on (its affinity, as nproc counts
// them; taskset narrows it), at least 1.
int MachineCores();
// How many times longer a wait for something to happen may last in this
// build on this machine: MachineScale(), times 4 under the sanitizers, whose
// programs run several times slower. A wait's limit only keeps a test that
// would never see the thing happen from hanging; no test measures anything
// by it, so a generous limit costs nothing when the thing happens.
int WaitScale();

// A limit of nominalMs on a quiet machine that follows the load while it
// runs: it has passed once the time since it began (or since Restart) is
// longer than nominalMs times the largest WaitScale() seen meanwhile. The
// scale is read again as the limit is asked (at most four times a second),
// so a load that rises during a long wait lengthens the wait; a limit taken
// from the load when the wait began would end it too early.
class ScaledLimit
{
public:
    explicit ScaledLimit(long long nominalMs);
    // Whether the limit has passed.
    bool Passed();
    // Starts the time again (the scale seen is forgotten too).
    void Restart();
    // Milliseconds since the start.
    long long ElapsedMs() const;
    // The largest scale seen since the start.
    int Scale() const { return m_nScale; }

private:
    using Clock = std::chrono::steady_clock;
    long long m_nNominalMs;
    Clock::time_point m_start;
    Clock::time_point m_read;
    int m_nScale = 1;
};

}  // namespace testsupport
