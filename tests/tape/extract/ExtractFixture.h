#pragma once
// An opened tape, its file table, and extraction into the test directory.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tape/extract/Extract.h"
#include "tape/extract/TapeFiles.h"
#include "tests/tape/doc/DocFixture.h"

namespace extractfix {

using Bytes = std::vector<std::uint8_t>;

[[nodiscard]] Bytes ToBytes(const std::string& text);
// The file's bytes; empty when it cannot be read.
[[nodiscard]] std::string ReadFileText(const std::string& path);
// Every entry of the directory, by name.
[[nodiscard]] std::vector<std::string> DirectoryEntries(const std::string& dir);
// Text in UTF-8 encoded with glibc's converter into the named code page
// ("IBM037", "CP1252", ...); fails the test when it cannot be.
[[nodiscard]] Bytes Encode(const std::string& utf8, const char* iconvName);

class ExtractTest : public docfix::DocTest {
protected:
    // Opens the image and reads its file table.
    void OpenTape(const tapebuild::Image& image, const std::string& name = "tape.aws");
    // Extracts file n of the list into "out" and gives the bytes written.
    std::string Extract(std::int32_t fileNumber, const CExtractOptions& options, CProgressJob* progress = nullptr);
    [[nodiscard]] std::string OutPath() const { return dir.Path("out"); }

    CTapeFiles files;
    CExtractResult result;
};

}  // namespace extractfix
