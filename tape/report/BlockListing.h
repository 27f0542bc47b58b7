#pragma once
// The listing pass over an opened tape: one row per block and per tapemark,
// in tape order, as the block list shows them. While it walks the chunk index
// it measures every block (reading and decompressing only where the header
// does not tell the size), numbers files and blocks, completes the logical
// sizes and label texts of the file statistics, and collects the files that
// carry an HDR1 label.
//
// Rows are kept compact: about 2 bytes each (no texts, no per-row objects);
// the column texts are made when asked for, so millions of rows cost little.

#include <cstdint>
#include <string>
#include <vector>

#include "tape/doc/ChunkIndex.h"
#include "tape/doc/TapeLabels.h"
#include "utility/Locale.h"

class COrdavisDoc;

class CBlockListing {
public:
    enum EColumn : int { colFile = 0, colBlock = 1, colBytes = 2 };
    static constexpr int kColumnCount = 3;

    static constexpr const char* kProgressCaption = " Calculating block sizes...";
    // Decompressing is the one slow step of the pass: a block can inflate a
    // thousandfold. After this much output since the last poll, the next
    // chunk polls Cancel, which bounds the wait for Cancel by this much
    // inflating plus one block (at most dwMaxBlockSize bytes).
    static constexpr std::uint64_t kInflatedBytesPerPoll = std::uint64_t{4} << 20;
    static constexpr const char* kDecompressionWarning =
        "Warning: Decompression error encountered on one or more blocks.";

    CBlockListing() = default;
    CBlockListing(const CBlockListing&) = delete;
    CBlockListing& operator=(const CBlockListing&) = delete;

    // What the pass learns of the blocks whose header does not tell their
    // size: everything (EveryBlock), or nothing (HeadersOnly: no block is
    // read, those rows stay unmeasured until MeasureRow, and neither the
    // file statistics nor the labels are completed), for a report on one
    // row that must not pay for inflating every other block.
    enum class EMeasure { EveryBlock, HeadersOnly };

    // Rebuilds the rows from doc. Takes over the progress display the scan
    // left up (doc.TakeScanProgress) and takes it down at the end (also for a tape
    // without chunks). Cancel stops the pass between chunks: the rows built
    // so far stay and the current file's statistics are written back. Blocks
    // that cannot be read show "(error)", mark the document damaged and give
    // one warning through the document's message sink after the pass. Gives
    // false when cancelled. May throw std::bad_alloc.
    bool Populate(COrdavisDoc& doc, EMeasure measure = EMeasure::EveryBlock);
    // Measures the block of a row that a HeadersOnly pass left unmeasured,
    // as the full pass would have (an unreadable block shows "(error)",
    // marks the document damaged and gives the warning). Gives false when
    // the block of the row cannot be read.
    bool MeasureRow(COrdavisDoc& doc, std::int32_t row);
    void Clear();

    [[nodiscard]] std::int32_t RowCount() const { return m_nRows; }
    // The chunk number of the row's block or tapemark; -1 out of range.
    [[nodiscard]] std::int32_t RowChunk(std::int32_t row) const;
    // The first row whose chunk number is at least chunk, or RowCount().
    [[nodiscard]] std::int32_t RowOfChunk(std::int32_t chunk) const;
    [[nodiscard]] bool IsTapeMarkRow(std::int32_t row) const;
    // The first tapemark row after row (the last before row), or -1 when
    // there is none. One search of the tapemark rows, however far the jump.
    [[nodiscard]] std::int32_t NextTapeMarkRow(std::int32_t row) const;
    [[nodiscard]] std::int32_t PreviousTapeMarkRow(std::int32_t row) const;
    // The block of the row could not be read (its size shows "(error)").
    [[nodiscard]] bool IsErrorRow(std::int32_t row) const;
    // False for a block row a HeadersOnly pass left unmeasured.
    [[nodiscard]] bool IsMeasured(std::int32_t row) const;
    // 1-based file and block numbers of a block row; 0 for a tapemark row or
    // a row out of range.
    [[nodiscard]] std::int32_t FileNumber(std::int32_t row) const;
    [[nodiscard]] std::int32_t BlockNumber(std::int32_t row) const;
    // Bytes of the block; 0 for tapemark, error and out-of-range rows.
    [[nodiscard]] std::int32_t BlockSize(std::int32_t row) const;
    // For passes over every row in order, without a lookup per row: the
    // first row from row on that is a tapemark row or a block row whose size
    // RowSizes does not hold (error, unmeasured, over 65,535 bytes), or
    // RowCount(). The rows before it are block rows of one file, numbered
    // one after another, their sizes RowSizes(row)[0], [1] and on.
    [[nodiscard]] std::int32_t PlainRowsEnd(std::int32_t row) const;
    [[nodiscard]] const std::uint16_t* RowSizes(std::int32_t row) const { return Sizes() + row; }

    // "File: 1", "Block: 2", "80 bytes" or "(error)"; "*******",
    // "(tapemark)", "*******" for a tapemark. Empty out of range, and for the
    // size of an unmeasured row.
    [[nodiscard]] std::string ColumnText(std::int32_t row, int column, const CLocale& locale = ProgramLocale()) const;
    // The texts among which the column's widest cell is: those of the largest
    // file number, block number or block size of the tape, and the fixed
    // texts the column can show. Without looking at every row's text.
    [[nodiscard]] std::vector<std::string> WidestTexts(int column, const CLocale& locale = ProgramLocale()) const;

    [[nodiscard]] const CLabeledFileList& LabeledFiles() const { return m_labeled; }
    [[nodiscard]] bool WasCancelled() const { return m_bCancelled; }
    // Some block could not be read or decompressed during the last pass.
    [[nodiscard]] bool HadReadErrors() const { return m_bReadErrors; }

private:
    // Rows whose chunks follow one another: row firstRow + k is chunk
    // firstChunk + k. A block of several chunks ends a run.
    struct Run {
        std::int32_t firstRow;
        std::int32_t firstChunk;
    };
    // A row whose size does not fit the 16-bit size column: a block that
    // could not be read or was not measured, or one of more than 65,535 bytes.
    struct Special {
        std::int32_t row;
        std::int32_t size;  // bytes, kErrorSize or kUnmeasuredSize
    };
    // A tapemark row and the file number the blocks after it carry.
    struct Mark {
        std::int32_t row;
        std::int32_t fileAfter;
    };
    static constexpr std::int32_t kErrorSize = -1;
    static constexpr std::int32_t kUnmeasuredSize = -2;

    void AddRow(std::int32_t chunk, std::int64_t size, bool readOk, bool measured = true);
    // The warning after blocks that could not be read.
    static void WarnOfReadErrors(COrdavisDoc& doc);
    // The last tapemark row before row, or null when none precedes it.
    [[nodiscard]] const Mark* MarkBefore(std::int32_t row) const;
    [[nodiscard]] const Special* FindSpecial(std::int32_t row) const;
    [[nodiscard]] static std::string NumberText(int column, std::int64_t value, const CLocale& locale);

    [[nodiscard]] Mark* Marks() { return reinterpret_cast<Mark*>(m_marks.Data()); }
    [[nodiscard]] const Mark* Marks() const { return reinterpret_cast<const Mark*>(m_marks.Data()); }
    [[nodiscard]] const Mark* MarksEnd() const { return Marks() + m_nMarks; }
    [[nodiscard]] std::uint16_t* Sizes() { return reinterpret_cast<std::uint16_t*>(m_sizes.Data()); }
    [[nodiscard]] const std::uint16_t* Sizes() const { return reinterpret_cast<const std::uint16_t*>(m_sizes.Data()); }

    // 16-bit size per row (see m_specials for the rest), in huge pages: on a
    // virtual machine a page fault per 2,048 rows costs more than the rows.
    CMappedBuffer m_sizes;
    std::int32_t m_nRows = 0;
    std::vector<Run> m_runs;             // ascending rows and chunks
    std::vector<Special> m_specials;     // ascending rows
    // One per tapemark row, ascending rows: as many as the tape has files,
    // so they grow in place like the sizes.
    CMappedBuffer m_marks;
    std::size_t m_nMarks = 0;
    std::int32_t m_nLastChunk = -2;
    CLabeledFileList m_labeled;
    bool m_bCancelled = false;
    bool m_bReadErrors = false;
};
