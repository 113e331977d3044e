#pragma once
// What every benchmark needs: the bench card's address, the process's processor time and the
// spread of a series of samples.

#include <QString>
#include <QtGlobal>

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace bench {

// The card of the private network namespace the benchmarks run in (tests/netns-run).
inline QString localIp()
{
    return qEnvironmentVariable("NETCFG_TEST_LOCAL_IP", "10.77.0.1");
}

// User and system time of this process so far, in seconds.
inline double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The sample below which the fraction q of the samples lies (0 without samples).
inline double quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
}

inline double median(std::vector<double> samples)
{
    return quantile(std::move(samples), 0.5);
}

} // namespace bench
