/*
 * TapePlan records a tape description as a list of PlanItems in call order, while settings methods
 * such as Ascii, MaxChunk and ZlibLevel change fields that apply to the whole plan. Block,
 * tapemark and marker methods append one item each, and a zero count adds nothing. Label methods
 * encode an 80-byte record into a byte block stored with the current label compression, and these
 * blocks are not counted as data. Hdr bumps the data set number and resets the data-block counter,
 * which Eof and Eov then read, and the serial set by Vol1 goes into every later HDR1, EOF1 and
 * EOV1.
 */
#include "tests/builder/TapePlan.h"

#include <stdexcept>
#include <utility>

#include "tests/builder/BlockContent.h"
#include "tests/builder/LabelRecords.h"

namespace tapebuild {

TapePlan& TapePlan::Ascii(bool ascii)
{
    m_charset = ascii ? Charset::Ascii : Charset::Ebcdic;
    return *this;
}

TapePlan& TapePlan::MaxChunk(std::size_t bytes)
{
    // Zero and anything above kMaxChunkData are rejected, so every chunk carries at least one data
    // byte.
    if (bytes == 0 || bytes > kMaxChunkData)
        throw std::invalid_argument("chunk size must be 1..65535");
    m_maxChunk = bytes;
    return *this;
}

TapePlan& TapePlan::ZlibLevel(int level)
{
    // The value -1 is the plan's default; 0..9 are the explicit levels.
    if (level < -1 || level > 9)
        throw std::invalid_argument("zlib level must be -1..9");
    m_zlibLevel = level;
    return *this;
}

TapePlan& TapePlan::TapeMark(std::uint64_t count)
{
    // Returning early keeps Items() free of empty entries.
    if (count == 0)
        return *this;
    PlanItem item;
    item.kind = PlanItem::Kind::TapeMarks;
    item.count = count;
    m_items.push_back(std::move(item));
    return *this;
}

TapePlan& TapePlan::Marker(std::uint32_t word, std::uint64_t count)
{
    if (count == 0)
        return *this;
    PlanItem item;
    item.kind = PlanItem::Kind::Markers;
    item.count = count;
    item.marker = word;
    m_items.push_back(std::move(item));
    return *this;
}

TapePlan& TapePlan::AddBlocks(std::uint64_t count, BlockPlan block, bool isData)
{
    if (count == 0)
        return *this;
    // A per-block chunk size is held to the same upper limit as the plan-wide one.
    if (block.options.maxChunk > kMaxChunkData)
        throw std::invalid_argument("chunk size must be 1..65535");
    PlanItem item;
    item.kind = PlanItem::Kind::Blocks;
    item.count = count;
    item.block = std::move(block);
    m_items.push_back(std::move(item));
    // Only data blocks advance the counter that Eof and Eov default to; Label passes isData false.
    if (isData)
        m_dataBlocksSinceHdr += count;
    return *this;
}

TapePlan& TapePlan::Block(std::size_t size, Fill fill, BlockOptions options)
{
    return Blocks(1, size, fill, options);
}

TapePlan& TapePlan::Blocks(std::uint64_t count, std::size_t size, Fill fill, BlockOptions options)
{
    // Fill::Bytes needs explicit contents, which only BytesBlock puts into BlockPlan.bytes.
    if (fill == Fill::Bytes)
        throw std::invalid_argument("explicit bytes go through BytesBlock");
    return AddBlocks(count, BlockPlan{size, fill, {}, options}, true);
}

TapePlan& TapePlan::TextBlock(const std::string& text, BlockOptions options)
{
    return BytesBlock(EncodeText(text, m_charset), options);
}

TapePlan& TapePlan::BytesBlock(std::vector<std::uint8_t> bytes, BlockOptions options)
{
    const std::size_t size = bytes.size();
    return AddBlocks(1, BlockPlan{size, Fill::Bytes, std::move(bytes), options}, true);
}

TapePlan& TapePlan::Records(const RecordLayout& layout, const std::vector<DataRecord>& records, BlockOptions options)
{
    // Each block that BlockRecords makes becomes one data block, so it counts toward the trailer.
    for (std::vector<std::uint8_t>& block : BlockRecords(layout, records))
        BytesBlock(std::move(block), options);
    return *this;
}

TapePlan& TapePlan::DataSet(const std::string& dataSetName, const RecordLayout& layout,
                            const std::vector<DataRecord>& records, DataSetInfo info, BlockOptions options)
{
    // The layout overrides the caller's format and lengths so the labels match the blocks; job and
    // step names are kept.
    info.recordFormat = RecordFormatLetter(layout.format);
    info.blockAttribute = BlockAttribute(layout.format);
    info.recordLength = layout.recordLength;
    info.blockLength = layout.blockLength;
    Hdr(dataSetName, info).TapeMark();
    Records(layout, records, options).TapeMark();
    return Eof(dataSetName, {}, info).TapeMark();
}

TapePlan& TapePlan::LabelCompression(Compression compression)
{
    m_labelCompression = compression;
    return *this;
}

TapePlan& TapePlan::Label(const std::string& text)
{
    BlockOptions options;
    options.compression = m_labelCompression;
    // PadRecord pads or cuts the text to 80 characters before it is encoded in the plan's charset.
    std::vector<std::uint8_t> bytes = EncodeText(PadRecord(text), m_charset);
    return AddBlocks(1, BlockPlan{bytes.size(), Fill::Bytes, std::move(bytes), options}, false);
}

TapePlan& TapePlan::Vol1(const std::string& serial, const std::string& owner)
{
    m_volSerial = serial;
    return Label(Vol1Record(serial, owner));
}

TapePlan& TapePlan::Hdr(const std::string& dataSetName, const DataSetInfo& info)
{
    // The first Hdr gets data set number 1.
    ++m_dataSetNumber;
    Label(Label1Record("HDR1", dataSetName, m_volSerial, m_dataSetNumber, 0));
    Label(Label2Record("HDR2", info));
    m_dataBlocksSinceHdr = 0;
    return *this;
}

std::uint32_t TapePlan::BlocksForTrailer(std::optional<std::uint32_t> given) const
{
    if (given)
        return *given;
    // The count is clamped, so 1,200,000 blocks gives 999999; an explicit count passes unchanged.
    return m_dataBlocksSinceHdr > 999999 ? 999999u : static_cast<std::uint32_t>(m_dataBlocksSinceHdr);
}

TapePlan& TapePlan::Eof(const std::string& dataSetName, std::optional<std::uint32_t> blockCount,
                        const DataSetInfo& info)
{
    const std::uint32_t count = BlocksForTrailer(blockCount);
    // Before any Hdr the data set number is 0, so the trailer uses 1.
    Label(Label1Record("EOF1", dataSetName, m_volSerial, m_dataSetNumber ? m_dataSetNumber : 1, count));
    return Label(Label2Record("EOF2", info));
}

TapePlan& TapePlan::Eov(const std::string& dataSetName, std::optional<std::uint32_t> blockCount,
                        const DataSetInfo& info)
{
    const std::uint32_t count = BlocksForTrailer(blockCount);
    Label(Label1Record("EOV1", dataSetName, m_volSerial, m_dataSetNumber ? m_dataSetNumber : 1, count));
    return Label(Label2Record("EOV2", info));
}

std::uint64_t TapePlan::BlockCount() const
{
    // Each Blocks item adds its repeat count, labels included; tapemarks and markers add nothing.
    std::uint64_t count = 0;
    for (const auto& item : m_items)
        if (item.kind == PlanItem::Kind::Blocks)
            count += item.count;
    return count;
}

}  // namespace tapebuild
