#pragma once
// A short description of a tape: blocks, tapemarks and standard labels, in
// tape order. Build() (TapeBuilder.h) turns it into image bytes; WritePlan()
// (PlanWriter.h) streams it to a file.
//
//   tapebuild::TapePlan plan(tapebuild::Format::HetZlib);
//   plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark()
//       .Blocks(10, 800, tapebuild::Fill::Text).TapeMark()
//       .Eof("PAYROLL.MASTER").TapeMark().TapeMark();

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tape/write/TapeWriter.h"
#include "tests/builder/RecordBlocking.h"
#include "tests/builder/TapeFormat.h"

namespace tapebuild {

// How one block is written: compression, chunk size, header variations.
using tapewrite::BlockOptions;

struct BlockPlan {
    std::size_t size = 0;
    Fill fill = Fill::Pattern;
    std::vector<std::uint8_t> bytes;  // the contents when fill is Bytes
    BlockOptions options;
};

// One entry of the description: `count` equal blocks, `count` tapemarks, or
// `count` SIMH single-word markers.
struct PlanItem {
    enum class Kind { Blocks, TapeMarks, Markers };
    Kind kind = Kind::Blocks;
    std::uint64_t count = 1;
    BlockPlan block;
    std::uint32_t marker = 0;  // of Markers
};

// Fields of the HDR2/EOF2/EOV2 records beyond the data set name.
struct DataSetInfo {
    std::string jobName = "TAPEJOB";
    std::string stepName = "STEP1";
    char recordFormat = 'F';
    char blockAttribute = 'B';  // ' ', B blocked, S spanned or standard, R both
    std::uint32_t blockLength = 800;
    std::uint32_t recordLength = 80;
};

class TapePlan {
public:
    explicit TapePlan(Format format = Format::Aws) : m_format(format) {}

    TapePlan& Ascii(bool ascii = true);
    TapePlan& MaxChunk(std::size_t bytes);  // 1..65535; default 65535
    TapePlan& ZlibLevel(int level);         // compress2 level, default Z_DEFAULT_COMPRESSION
    // How label records added from now on are stored (default: the format's own).
    TapePlan& LabelCompression(Compression compression);

    TapePlan& TapeMark(std::uint64_t count = 1);
    // SIMH only: a single-word marker as it is (erase gap 0xFFFFFFFE, a
    // class E or F marker), and the end-of-medium marker 0xFFFFFFFF.
    TapePlan& Marker(std::uint32_t word, std::uint64_t count = 1);
    TapePlan& EndOfMedium() { return Marker(0xFFFFFFFF); }
    TapePlan& Block(std::size_t size, Fill fill = Fill::Pattern, BlockOptions options = {});
    TapePlan& Blocks(std::uint64_t count, std::size_t size, Fill fill = Fill::Pattern, BlockOptions options = {});
    // A block holding the text, encoded in the plan's charset.
    TapePlan& TextBlock(const std::string& text, BlockOptions options = {});
    TapePlan& BytesBlock(std::vector<std::uint8_t> bytes, BlockOptions options = {});

    // The blocks the records make in this layout (data blocks, no labels).
    TapePlan& Records(const RecordLayout& layout, const std::vector<DataRecord>& records, BlockOptions options = {});
    // A labeled data set: HDR1 and HDR2 describing the layout, a tapemark, the
    // records' blocks, a tapemark, EOF1 and EOF2, a tapemark. info gives the
    // job and step names; its format and lengths are the layout's.
    TapePlan& DataSet(const std::string& dataSetName, const RecordLayout& layout, const std::vector<DataRecord>& records,
                      DataSetInfo info = {}, BlockOptions options = {});

    // Standard labels, each an 80-byte block in the plan's charset.
    TapePlan& Vol1(const std::string& serial, const std::string& owner = "");
    // HDR1 and HDR2.
    TapePlan& Hdr(const std::string& dataSetName, const DataSetInfo& info = {});
    // EOF1 and EOF2; the block count defaults to the data blocks added since
    // the last Hdr (labels and tapemarks are not counted).
    TapePlan& Eof(const std::string& dataSetName, std::optional<std::uint32_t> blockCount = {},
                  const DataSetInfo& info = {});
    // EOV1 and EOV2, counted like Eof.
    TapePlan& Eov(const std::string& dataSetName, std::optional<std::uint32_t> blockCount = {},
                  const DataSetInfo& info = {});
    // Any 80-byte label-like record: the text padded with blanks or cut to 80,
    // stored as LabelCompression() says.
    TapePlan& Label(const std::string& text);

    [[nodiscard]] Format GetFormat() const { return m_format; }
    [[nodiscard]] Charset GetCharset() const { return m_charset; }
    [[nodiscard]] std::size_t GetMaxChunk() const { return m_maxChunk; }
    [[nodiscard]] int GetZlibLevel() const { return m_zlibLevel; }
    [[nodiscard]] Compression GetLabelCompression() const { return m_labelCompression; }
    [[nodiscard]] const std::vector<PlanItem>& Items() const { return m_items; }
    // Blocks the description expands to (labels included).
    [[nodiscard]] std::uint64_t BlockCount() const;

private:
    TapePlan& AddBlocks(std::uint64_t count, BlockPlan block, bool isData);
    std::uint32_t BlocksForTrailer(std::optional<std::uint32_t> given) const;

    Format m_format;
    Charset m_charset = Charset::Ebcdic;
    std::size_t m_maxChunk = kMaxChunkData;
    int m_zlibLevel = -1;
    Compression m_labelCompression = Compression::Default;
    std::vector<PlanItem> m_items;
    std::string m_volSerial = "VOL001";
    std::uint64_t m_dataBlocksSinceHdr = 0;
    std::uint32_t m_dataSetNumber = 0;
};

}  // namespace tapebuild
