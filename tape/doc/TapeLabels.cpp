/*
 * Recognises 80-byte label records by a four-byte identifier in ASCII or EBCDIC and translates
 * EBCDIC ones into the ASCII code page. RecognizeLabel then files the trimmed text as the volume
 * label, a per-file label field or an HDR1 entry.
 */
#include "tape/doc/TapeLabels.h"

#include <cstring>

#include "tape/doc/OrdavisDoc.h"
#include "utility/CodePage.h"

namespace {

constexpr std::size_t kLabelLength = 80;

// The seven identifiers, in ASCII and in EBCDIC (the EBCDIC letters and digits
// are the same in every EBCDIC code page).
constexpr std::uint8_t kAsciiIds[7][4] = {
    {0x56, 0x4F, 0x4C, 0x31}, {0x48, 0x44, 0x52, 0x31}, {0x48, 0x44, 0x52, 0x32}, {0x45, 0x4F, 0x46, 0x31},
    {0x45, 0x4F, 0x46, 0x32}, {0x45, 0x4F, 0x56, 0x31}, {0x45, 0x4F, 0x56, 0x32},
};
constexpr std::uint8_t kEbcdicIds[7][4] = {
    {0xE5, 0xD6, 0xD3, 0xF1}, {0xC8, 0xC4, 0xD9, 0xF1}, {0xC8, 0xC4, 0xD9, 0xF2}, {0xC5, 0xD6, 0xC6, 0xF1},
    {0xC5, 0xD6, 0xC6, 0xF2}, {0xC5, 0xD6, 0xE5, 0xF1}, {0xC5, 0xD6, 0xE5, 0xF2},
};

// Compares only the first four bytes; the caller has already checked that the record is 80 bytes
// long.
bool StartsWithOneOf(const std::uint8_t* data, const std::uint8_t (&ids)[7][4])
{
    for (const auto& id : ids) {
        if (std::memcmp(data, id, sizeof id) == 0)
            return true;
    }
    return false;
}

constexpr const char* kBlanks = " \t\n\v\f\r";

std::string Trim(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(kBlanks);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = text.find_last_not_of(kBlanks);
    // For "  HDR1 X  ", begin is 2 and end is 7, giving "HDR1 X".
    return text.substr(begin, end - begin + 1);
}

}  // namespace

bool LabelText(const std::uint8_t* data, std::size_t length, int ebcdicCodePage, int asciiCodePage, std::string& text)
{
    if (data == nullptr || length != kLabelLength)
        return false;
    std::uint8_t bytes[kLabelLength];
    if (StartsWithOneOf(data, kAsciiIds))
        std::memcpy(bytes, data, kLabelLength);
    else if (StartsWithOneOf(data, kEbcdicIds))
        TranslateString(bytes, asciiCodePage, data, ebcdicCodePage, kLabelLength);
    else
        return false;
    std::string label(reinterpret_cast<const char*>(bytes), kLabelLength);
    for (char& c : label) {
        // NUL bytes become '?', so no NUL stays inside the label text.
        if (c == '\0')
            c = '?';
    }
    text = Trim(label);
    return true;
}

bool RecognizeLabel(COrdavisDoc& doc, std::int32_t chunk, CFileStats& stats, const std::uint8_t* data,
                    std::size_t length, CLabeledFileList& labeled)
{
    std::string text;
    if (!LabelText(data, length, doc.GetEbcdicCodePage(), doc.GetAsciiCodePage(), text))
        return false;
    // Dispatches on the first character, then the fourth: HDR, EOF and EOV records with the same
    // digit land in the same field.
    if (text[0] == 'V') {
        doc.SetVolumeLabel(text);
    } else if (text[3] == '1') {
        stats.m_strLabel1 = text;
        if (text.compare(0, 3, "HDR") == 0) {
            // The identifier is the trimmed 17 characters after the first four; for example,
            // "HDR1PAYROLL" gives "PAYROLL".
            labeled.m_arrIds.push_back(Trim(text.substr(4, 17)));
            labeled.m_arrChunks.push_back(chunk);
        }
    } else if (text[3] == '2') {
        stats.m_strLabel2 = text;
    }
    return true;
}
