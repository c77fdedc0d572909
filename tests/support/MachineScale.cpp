#include "MachineScale.h"

#include <algorithm>
#include <cstdlib>
#include <sched.h>
#include <unistd.h>

namespace testsupport {

namespace {

// 4 under the sanitizers, whose programs run several times slower, else 1.
constexpr int kBuildScale =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    4;
#else
    1;
#endif
#else
    1;
#endif

// How often a running limit reads the load again.
constexpr auto kReadEvery = std::chrono::milliseconds(250);

}  // namespace

int MachineCores()
{
    // The processors this process may run on, as nproc counts them: under
    // taskset the load of the whole machine weighs on fewer of them.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

int MachineScale()
{
    if (const char* psz = std::getenv("TVORK_WAIT_SCALE")) {
        const int n = std::atoi(psz);
        if (n >= 1) return std::min(n, kMaxMachineScale);
    }
    // The busier of the last minute and the last five: a load that has just
    // risen shows in the first, one that has just eased still holds in the
    // second.
    double load[2] = {0, 0};
    if (getloadavg(load, 2) < 1) return 1;
    const double busiest = std::max(load[0], load[1]);
    return std::clamp(1 + static_cast<int>(busiest / static_cast<double>(MachineCores())), 1, kMaxMachineScale);
}

int WaitScale()
{
    return kBuildScale * MachineScale();
}

ScaledLimit::ScaledLimit(long long nominalMs) : m_nNominalMs(nominalMs)
{
    Restart();
}

void ScaledLimit::Restart()
{
    m_start = m_read = Clock::now();
    m_nScale = WaitScale();
}

long long ScaledLimit::ElapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
}

bool ScaledLimit::Passed()
{
    const auto now = Clock::now();
    if (now - m_read >= kReadEvery) {
        m_read = now;
        m_nScale = std::max(m_nScale, WaitScale());
    }
    return ElapsedMs() > m_nNominalMs * m_nScale;
}

}  // namespace testsupport
