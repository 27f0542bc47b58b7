#pragma once
// Temporary image files and a document wired to recorders.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tape/doc/OrdavisDoc.h"
#include "tests/builder/TapeBuilder.h"
#include "tests/common/TempDir.h"
#include "tests/tape/doc/Recorders.h"

namespace docfix {

// A directory of its own per test, removed afterwards, that also takes
// built images.
class TempDir : public ::TempDir {
public:
    using ::TempDir::Write;
    std::string Write(const std::string& name, const tapebuild::Image& image) const;
};

class DocTest : public ::testing::Test {
protected:
    explicit DocTest(COrdavisSettings settings = {}) : m_settings(settings) {}

    COrdavisDoc& Doc()
    {
        if (!m_doc)
            m_doc = std::make_unique<COrdavisDoc>(m_settings, sink, &progress);
        return *m_doc;
    }
    // Writes the image to a file of the test directory and opens it.
    bool Open(const tapebuild::Image& image, const std::string& name = "tape.aws")
    {
        m_path = dir.Write(name, image);
        return Doc().OnOpenDocument(m_path);
    }
    bool OpenBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = "tape.aws")
    {
        m_path = dir.Write(name, bytes);
        return Doc().OnOpenDocument(m_path);
    }
    [[nodiscard]] const std::string& ImagePath() const { return m_path; }

    // The open-error text for the current image and a message.
    [[nodiscard]] std::string ErrorText(const std::string& message) const
    {
        return "An error occurred opening or accessing the file:\n\n   \"" + m_path + "\"\n\nMessage:\n\n   " +
               message;
    }
    [[nodiscard]] std::string WarningText() const
    {
        return ErrorText("The data is invalid.") +
               "\n\nFile open processing aborted. The tape appears to be damaged.\n"
               "Attempting to use this tape may produce unpredictable results.\n"
               "Not all data will be displayed. Only valid data will be shown.";
    }

    COrdavisSettings m_settings;
    TempDir dir;
    RecordingSink sink;
    RecordingProgressFactory progress;

private:
    std::unique_ptr<COrdavisDoc> m_doc;
    std::string m_path;
};

}  // namespace docfix
