#pragma once
// Runs a program to completion and measures it: wall time and peak memory.

#include <string>
#include <vector>

struct CChildMeasure {
    double seconds = 0;     // wall time
    double cpuSeconds = 0;  // user and system time of the child
    long maxRssKiB = 0;  // peak resident memory of the child
    int exitCode = -1;   // -1 when the child did not exit normally
};

// Runs argv[0] with the arguments; its standard output and error go to
// /dev/null. Throws std::runtime_error when the child cannot be started.
[[nodiscard]] CChildMeasure RunMeasured(const std::vector<std::string>& argv);

// The best wall time of `runs` runs of argv and the highest peak memory.
// Throws std::runtime_error when a run does not exit with status 0.
[[nodiscard]] CChildMeasure RunMeasuredBest(const std::vector<std::string>& argv, int runs);
