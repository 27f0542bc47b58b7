#pragma once
// The files of an opened tape as extraction sees them: every physical file
// that holds blocks, numbered as the block list numbers them ("File: n"),
// with what its standard labels say. A file whose first block is a label
// record is a label file; any other is a data file, and on a labeled tape
// takes its data set name and record format from the header labels before it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tape/extract/RecordFormat.h"

class COrdavisDoc;

struct CTapeFile {
    std::int32_t number = 0;      // 1-based, as the list shows it
    std::int32_t firstChunk = 0;  // its chunks: [firstChunk, endChunk)
    std::int32_t endChunk = 0;
    bool isLabelFile = false;
    std::string dataSetName;  // from the HDR1 before it; empty when unlabeled
    std::string hdr2;         // the HDR2 text before it; empty when none
    [[nodiscard]] std::optional<CRecordFormat> LabelFormat() const { return RecordFormatFromLabel(hdr2); }
};

class CTapeFiles {
public:
    // Walks doc's chunk index and reads the label candidates (80-byte blocks
    // among the first three of a file).
    void Read(COrdavisDoc& doc);

    [[nodiscard]] const std::vector<CTapeFile>& Files() const { return m_files; }
    // File n of the list, or null.
    [[nodiscard]] const CTapeFile* ByNumber(std::int32_t number) const;
    // The k-th (1-based) data file labeled with this data set name (blanks
    // around the name do not count), or null.
    [[nodiscard]] const CTapeFile* ByDataSet(const std::string& name, int k = 1) const;
    [[nodiscard]] std::vector<const CTapeFile*> DataFiles() const;
    // Whether the tape's label records are written in EBCDIC; false when it
    // has none.
    [[nodiscard]] bool HasEbcdicLabels() const { return m_bEbcdicLabels; }
    [[nodiscard]] bool IsLabeled() const { return m_bLabeled; }

private:
    std::vector<CTapeFile> m_files;
    bool m_bEbcdicLabels = false;
    bool m_bLabeled = false;
};

// "NAME[#K]" split: the name and K (1 without a suffix); nothing when K is
// not a number from 1 up.
struct CDataSetChoice {
    std::string name;
    int k = 1;
};
[[nodiscard]] std::optional<CDataSetChoice> ParseDataSetChoice(const std::string& text);

// A name for the file's data in a folder: the data set name made safe (no
// path separators or control characters, no leading dot) and in UTF-8, as
// file names are, or "FILE0003" for an unlabeled file; suffix appended
// (".txt").
[[nodiscard]] std::string OutputFileName(const CTapeFile& file, const std::string& suffix);
