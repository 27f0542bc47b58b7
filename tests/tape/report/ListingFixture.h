#pragma once
// A tape image written to a temporary directory, opened in a document wired
// to recorders, and listed; numbers formatted with "," grouping and "."
// decimals.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tape/doc/OrdavisDoc.h"
#include "tape/report/BlockListing.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/tape/doc/DocFixture.h"
#include "tests/tape/doc/Recorders.h"
#include "utility/Locale.h"

namespace listingfix {

using TempDir = docfix::TempDir;

[[nodiscard]] inline CLocale TestLocale() { return CLocale(",", ".", "\3"); }

class ListingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    COrdavisDoc& Doc();
    // Writes the image under name, opens it and runs the listing pass; gives
    // the open's result (the listing runs only after a good open).
    bool OpenAndList(const tapebuild::Image& image, const std::string& name = "tape.aws");
    bool OpenAndList(const std::vector<std::uint8_t>& bytes, const std::string& name = "tape.aws");
    [[nodiscard]] const std::string& ImagePath() const { return m_path; }

    // "File: 1|Block: 2|80 bytes" for every row.
    [[nodiscard]] std::vector<std::string> RowTexts() const;

    COrdavisSettings settings;
    TempDir dir;
    docfix::RecordingSink sink;
    docfix::RecordingProgressFactory progress;
    CBlockListing listing;

private:
    std::unique_ptr<COrdavisDoc> m_doc;
    std::string m_path;
    CLocale m_savedLocale;
};

}  // namespace listingfix
