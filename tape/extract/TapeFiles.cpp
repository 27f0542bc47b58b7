/*
 * Splits the image into files at tapemarks and reads standard labels from each file's first
 * blocks. A file whose first block decodes as an 80-byte label is a label file. Its HDR1 data set
 * name and HDR2 text pass to the next non-label file and are then cleared. Files are numbered from
 * 1 in tape order, with label files included, and the lookups and output names work on that list.
 */
#include "tape/extract/TapeFiles.h"

#include <charconv>

#include "tape/doc/OrdavisDoc.h"
#include "tape/doc/TapeLabels.h"
#include "utility/AnsiToUtf8.h"
#include "utility/CodePage.h"
#include "utility/DecimalNumber.h"
#include "utility/StringPrintf.h"

namespace {

constexpr std::size_t kLabelLength = 80;
constexpr int kLabelBlocks = 3;  // labels are looked for among a file's first blocks

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    // Trims spaces only; tabs and other blanks stay.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void CTapeFiles::Read(COrdavisDoc& doc)
{
    m_files.clear();
    m_bEbcdicLabels = false;
    m_bLabeled = false;
    // What the header labels of the last label file said, for the data file after it.
    std::string dataSetName;
    std::string hdr2;
    CTapeFile current;
    std::int32_t blocks = 0;
    const std::int32_t count = doc.GetChunkCount();
    // A file with no blocks, such as the gap between two tapemarks in a row, is dropped without
    // taking a number. The next file starts at the chunk after the tapemark.
    auto closeFile = [&](std::int32_t end) {
        if (blocks > 0) {
            current.number = static_cast<std::int32_t>(m_files.size()) + 1;
            current.endChunk = end;
            if (current.isLabelFile) {
                // Header labels name the data file after them; trailer labels
                // (which leave the fields empty) end the data set.
                dataSetName = current.dataSetName;
                hdr2 = current.hdr2;
                current.dataSetName.clear();
                current.hdr2.clear();
            } else {
                current.dataSetName = dataSetName;
                current.hdr2 = hdr2;
                dataSetName.clear();
                hdr2.clear();
            }
            m_files.push_back(current);
        }
        current = CTapeFile();
        current.firstChunk = end + 1;
        blocks = 0;
    };
    for (std::int32_t i = 0; i < count; ++i) {
        const int kind = doc.GetChunk(i)->ChunkKind();
        if (kind == ckTapeMark) {
            closeFile(i);
            continue;
        }
        if (kind != ckWholeBlock && kind != ckBlockBegin)
            continue;
        ++blocks;
        // Setting i one before the next tapemark lets the loop's ++i land on it, so the tapemark
        // still closes the file.
        if (blocks > kLabelBlocks) {
            // The rest of the file holds no labels: on to its tapemark.
            i = doc.GetChunkIndex().NextTapeMarkFrom(i + 1, count) - 1;
            continue;
        }
        if (kind != ckWholeBlock)
            continue;
        const std::uint8_t* raw = nullptr;
        const std::uint8_t* data = nullptr;
        std::uint32_t rawLen = 0;
        std::uint32_t dataLen = 0;
        std::string text;
        // Only 80-byte whole blocks that decode as label text are looked at. Other blocks are
        // skipped here but still count towards kLabelBlocks.
        if (!doc.GetBlockData(i, raw, rawLen, data, dataLen) || dataLen != kLabelLength ||
            !LabelText(data, dataLen, doc.GetEbcdicCodePage(), doc.GetAsciiCodePage(), text))
            continue;
        // Only the first block decides. If block 1 is not a label, blocks 2 and 3 are ignored even
        // when they look like labels.
        if (blocks == 1)
            current.isLabelFile = true;
        if (!current.isLabelFile)
            continue;
        m_bLabeled = true;
        // Taken from the high bit of the first byte, so the last label read decides.
        m_bEbcdicLabels = data[0] >= 0x80;
        const std::string id = text.substr(0, 4);
        if (id == "HDR1") {
            // The data set name is the 17 characters after the label identifier, trimmed of
            // spaces.
            current.dataSetName = Trim(text.size() > 4 ? text.substr(4, 17) : std::string());
        } else if (id == "HDR2") {
            current.hdr2 = text;
        } else if (id[0] == 'E') {
            // Trailer labels: the data set is over.
            current.dataSetName.clear();
            current.hdr2.clear();
        }
    }
    // Closes a last file that no tapemark ended.
    closeFile(count);
}

const CTapeFile* CTapeFiles::ByNumber(std::int32_t number) const
{
    // Numbers run from 1; anything out of range gives null.
    if (number < 1 || number > static_cast<std::int32_t>(m_files.size()))
        return nullptr;
    return &m_files[static_cast<std::size_t>(number - 1)];
}

// k counts matches from 1, so k = 2 returns the second data file bearing that name. The name is
// compared after trimming spaces.
const CTapeFile* CTapeFiles::ByDataSet(const std::string& name, int k) const
{
    const std::string wanted = Trim(name);
    for (const CTapeFile& file : m_files)
        if (!file.isLabelFile && !file.dataSetName.empty() && file.dataSetName == wanted && --k == 0)
            return &file;
    return nullptr;
}

std::vector<const CTapeFile*> CTapeFiles::DataFiles() const
{
    std::vector<const CTapeFile*> files;
    for (const CTapeFile& file : m_files)
        if (!file.isLabelFile)
            files.push_back(&file);
    return files;
}

std::optional<CDataSetChoice> ParseDataSetChoice(const std::string& text)
{
    CDataSetChoice choice;
    // Splits at the last '#', so "A#B#2" gives the name "A#B" and k 2. Without a '#', k keeps its
    // default, and "X#0" is refused.
    const std::size_t hash = text.rfind('#');
    choice.name = text.substr(0, hash);
    if (hash != std::string::npos) {
        const std::optional<int> k = ParseDecimal<int>(std::string_view(text).substr(hash + 1));
        if (!k || *k < 1)
            return std::nullopt;
        choice.k = *k;
    }
    if (Trim(choice.name).empty())
        return std::nullopt;
    return choice;
}

std::string OutputFileName(const CTapeFile& file, const std::string& suffix)
{
    std::string name = file.dataSetName;
    const std::array<char16_t, 256>& page = CodePageTable(kCodePage1252);
    // Separators and controls, judged through code page 1252, become '_' before the name is
    // converted to UTF-8. A leading dot is then replaced, and an empty name for file 7 becomes
    // "FILE0007" followed by the suffix.
    for (char& c : name) {
        // The controls include the bytes the page leaves undefined (C1).
        const char16_t code = page[static_cast<unsigned char>(c)];
        if (c == '/' || c == '\\' || code < 0x20 || (code >= 0x7F && code < 0xA0))
            c = '_';
    }
    name = AnsiToUtf8(name);
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    if (name.empty())
        name = StringPrintf("FILE%04d", static_cast<int>(file.number));
    return name + suffix;
}
