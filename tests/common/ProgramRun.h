#pragma once
// Runs a program the way a user's shell would, but with nothing of the
// user's: the C locale, no display, no Qt platform named, the settings store
// under a directory of the test's. Gives the exit status and both streams.

#include <string>
#include <utility>
#include <vector>

struct CProgramOutcome {
    int status = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// scratch: a directory of the test's for the captured streams and the
// settings store (scratch/config); cwd: where the program runs (empty: here);
// env: variables set on top.
[[nodiscard]] CProgramOutcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& scratch, const std::string& cwd = "",
                                         const std::vector<std::pair<std::string, std::string>>& env = {});

// text with every run of blanks made one blank: pdftotext places words by
// their positions on the page, so it may widen the gaps of a fixed-pitch line.
[[nodiscard]] std::string SqueezeBlanks(const std::string& text);
