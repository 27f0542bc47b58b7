#pragma once
// The browser started on a labeled tape with a data set of every record
// format, and the Extract File dialog opened on one of its files.

#include <memory>
#include <string>
#include <vector>

#include "browser/dialogs/ExtractDlg.h"
#include "tape/extract/TapeFiles.h"
#include "tests/browser/frame/FrameFixture.h"
#include "tests/common/TempDir.h"

namespace extractdlgfix {

struct FormatCase {
    tapebuild::RecordLayout layout;
    const char* dataSet;
};

// The data sets of AllFormats(), in tape order. Data set k (0-based) has its
// header labels in file 3k+1, its data in file 3k+2 and its trailer labels in
// file 3k+3; the last two are both named "TWICE.FB".
[[nodiscard]] const std::vector<FormatCase>& FormatCases();
// An EBCDIC labeled tape on the given format with every data set of FormatCases.
[[nodiscard]] tapebuild::Image AllFormats(tapebuild::Format format = tapebuild::Format::Aws);
// The records of a data set in that layout: EBCDIC text, fixed ones padded
// with blanks to the record length.
[[nodiscard]] std::vector<tapebuild::DataRecord> RecordsFor(const tapebuild::RecordLayout& layout);

class ExtractDialogTest : public framefix::FrameTest {
protected:
    // Starts the browser on image and reads its files.
    bool StartOn(const tapebuild::Image& image, const std::string& name = "tape.aws");
    // A dialog for file n of the open tape, initialised as for showing.
    std::unique_ptr<CExtractDlg> Dialog(std::int32_t fileNumber, int codePage = 37);
    // Sets the record format controls.
    static void SetFormat(CExtractDlg& dialog, const char* format, const char* lrecl, const char* blksize);
    [[nodiscard]] std::string TapePath() const { return m_tapePath; }
    [[nodiscard]] std::string TapeFolder() const;

    CTapeFiles files;

private:
    std::string m_tapePath;
};

}  // namespace extractdlgfix
