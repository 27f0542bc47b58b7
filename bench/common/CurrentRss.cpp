/*
 * Reads /proc/self/status key by key, skipping the rest of each line, and returns VmRSS in KiB, or
 * 0 when it is missing.
 */
#include "bench/common/CurrentRss.h"

#include <fstream>
#include <string>

long CurrentRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}
