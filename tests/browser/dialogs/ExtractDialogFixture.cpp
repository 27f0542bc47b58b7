/*
 * Builds the test tape for the extract dialog and drives the dialog on it. FormatCases lists one
 * data set per record format plus two sharing a name, RecordsFor makes nine EBCDIC records for a
 * layout, and AllFormats writes them after a VOL1 label as a labeled tape ending with a tape mark.
 * ExtractDialogTest starts the browser on such an image, reads its file list into files, and
 * builds each dialog over that list and the saved tape path, so StartOn must come before Dialog or
 * TapeFolder.
 */
#include "tests/browser/dialogs/ExtractDialogFixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace extractdlgfix {

namespace tb = tapebuild;

const std::vector<FormatCase>& FormatCases()
{
    // Built once on first call, so the reference returned stays valid; each entry is a layout of
    // format, record length and block length, then the data set name.
    static const std::vector<FormatCase> cases = {
        {{tb::RecordFormat::F, 40, 40}, "FMT.F"},       {{tb::RecordFormat::FB, 40, 200}, "FMT.FB"},
        {{tb::RecordFormat::FBS, 40, 120}, "FMT.FBS"},  {{tb::RecordFormat::V, 104, 108}, "FMT.V"},
        {{tb::RecordFormat::VB, 104, 120}, "FMT.VB"},   {{tb::RecordFormat::VBS, 104, 64}, "FMT.VBS"},
        {{tb::RecordFormat::U, 0, 300}, "FMT.U"},       {{tb::RecordFormat::FB, 40, 200}, "TWICE.FB"},
        {{tb::RecordFormat::VB, 104, 120}, "TWICE.FB"},
    };
    return cases;
}

std::vector<tb::DataRecord> RecordsFor(const tb::RecordLayout& layout)
{
    const bool fixed = layout.format == tb::RecordFormat::F || layout.format == tb::RecordFormat::FB ||
                       layout.format == tb::RecordFormat::FBS;
    std::vector<tb::DataRecord> records;
    for (int i = 0; i < 9; ++i) {
        std::string text = "RECORD " + std::to_string(i) + " OF " + std::string(tb::RecordFormatName(layout.format));
        if (layout.format == tb::RecordFormat::VBS && i == 4)
            text += std::string(80, '*');  // runs over several 64-byte blocks
        if (fixed)
            text.resize(layout.recordLength, ' ');
        records.push_back(tb::EncodeText(text, tb::Charset::Ebcdic));
    }
    return records;
}

tb::Image AllFormats(tb::Format format)
{
    tb::TapePlan plan(format);
    plan.Vol1("VOL001");
    for (const FormatCase& c : FormatCases())
        plan.DataSet(c.dataSet, c.layout, RecordsFor(c.layout));
    plan.TapeMark();
    return tb::Build(plan);
}

bool ExtractDialogTest::StartOn(const tb::Image& image, const std::string& name)
{
    m_tapePath = Write(image, name);
    if (!Start({m_tapePath}))
        return false;
    // The file list is read only after Start succeeds; Dialog builds on it.
    files.Read(Doc());
    return true;
}

std::string ExtractDialogTest::TapeFolder() const
{
    return std::filesystem::path(m_tapePath).parent_path().string();
}

std::unique_ptr<CExtractDlg> ExtractDialogTest::Dialog(std::int32_t fileNumber, int codePage)
{
    auto dialog = std::make_unique<CExtractDlg>(nullptr, sink, files, fileNumber, codePage, m_tapePath);
    dialog->InitDialog();
    return dialog;
}

void ExtractDialogTest::SetFormat(CExtractDlg& dialog, const char* format, const char* lrecl, const char* blksize)
{
    dialog.FormatCombo()->setCurrentText(QString::fromLatin1(format));
    dialog.LreclEdit()->setText(QString::fromLatin1(lrecl));
    dialog.BlksizeEdit()->setText(QString::fromLatin1(blksize));
}

}  // namespace extractdlgfix
