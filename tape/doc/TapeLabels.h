#pragma once
// Standard tape labels: 80-byte VOL1, HDR1/2, EOF1/2 and EOV1/2 records in
// ASCII or EBCDIC, recognised while the block list is filled.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tape/doc/FileStats.h"

class COrdavisDoc;

// The files that carry an HDR1 label, in tape order, for Go To and the Tape
// Summary: the file identifier and the chunk number of the HDR1 block.
struct CLabeledFileList {
    std::vector<std::string> m_arrIds;
    std::vector<std::int32_t> m_arrChunks;

    void Clear()
    {
        m_arrIds.clear();
        m_arrChunks.clear();
    }
    [[nodiscard]] std::size_t Size() const { return m_arrIds.size(); }
};

// Examines an 80-byte block (block 1 to 3 of its file, one chunk) at chunk:
// a VOL1 text becomes the document's volume label, HDR1/EOF1/EOV1 texts to
// stats.m_strLabel1, HDR2/EOF2/EOV2 texts to stats.m_strLabel2, and an HDR1's
// file identifier with the chunk number to labeled. EBCDIC records are read in
// the document's EBCDIC code page in force. Gives true when the block was a
// label record; anything else (also a length other than 80) changes nothing.
bool RecognizeLabel(COrdavisDoc& doc, std::int32_t chunk, CFileStats& stats, const std::uint8_t* data,
                    std::size_t length, CLabeledFileList& labeled);

// The label text of an 80-byte record when its first four bytes are one of
// the seven identifiers in ASCII or EBCDIC (NULs shown as '?', blanks trimmed
// at both ends); false when it is no label record.
[[nodiscard]] bool LabelText(const std::uint8_t* data, std::size_t length, int ebcdicCodePage, int asciiCodePage,
                             std::string& text);
