#pragma once
// One descriptor per tape image format: what the user calls it, how large a
// chunk header is, which header class reads it, what its blocks can hold,
// and how an image of it is recognised from its first bytes. The scan, the
// scan-ahead thread, the chunk index, the listing, the fixer and the
// writer's format table (tape/write/TapeFormat.h) all take these facts from
// here instead of telling formats apart by flags of their own.
//
// Hot loops do not ask the descriptor per chunk: they choose a loop for the
// descriptor's header class once (a template over the header class, or a
// byte compared with a constant), so that the work per chunk is what it was
// with the old boolean.

#include <cstddef>
#include <cstdint>

#include "platform/File.h"

// --- Recognition -------------------------------------------------------
//
// Each format judges the first bytes of a file (and may read a little
// further) and says how sure it is. The browser and the fixer differ on
// purpose, and only here:
//
//   - The browser (ERecognitionRule::Open) opens what may be an image and
//     reports the damage it finds later: an empty file is an AWSTAPE image
//     without chunks, and four bytes whose previous-length field is 0
//     (AWSTAPE) or that read "0000" (FakeTape) are enough.
//   - SIMH is recognised by content alone, never by a file's name: its first
//     record's trailing length equals its leading one (Certain), after at
//     most a few tapemarks and gap markers; or the file begins with the
//     end-of-medium marker (Likely). Tapemarks alone are not enough: a file
//     of zeros is no SIMH image. An image that AWSTAPE finds only likely
//     (its second header does not chain) but whose first record's lengths
//     agree is read as SIMH.
//   - The fixer (ERecognitionRule::Check) touches only a file whose first
//     header is whole and valid: an empty file, or one too short for a
//     whole first header, is no tape image and is left as it is.
//
// The surest answer wins; on a tie, the format listed first in kTapeFormats.
enum class ERecognitionRule { Open, Check };

enum class ELikeness : std::uint8_t {
    No = 0,
    Possible = 1,  // the first bytes fit; enough for the browser only
    Likely = 2,    // the first header is whole and valid
    Certain = 3,   // and what follows it agrees
};

// The first bytes of a file, and the file for a look further on.
class CImageStart {
public:
    // The largest header of any format: one read, as the fixer has always
    // made it.
    static constexpr std::size_t kBytes = 12;

    // Reads the first kBytes bytes; false on a read error (its code in
    // platform::GetLastError()).
    [[nodiscard]] bool Read(platform::File& file);

    [[nodiscard]] const std::uint8_t* Bytes() const { return m_bytes; }
    [[nodiscard]] std::size_t Got() const { return m_got; }
    // Reads count bytes at offset; false when the read fails or falls short.
    [[nodiscard]] bool ReadAt(std::int64_t offset, std::uint8_t* out, std::size_t count) const;

private:
    platform::File* m_file = nullptr;
    std::uint8_t m_bytes[kBytes] = {};
    std::size_t m_got = 0;
};

[[nodiscard]] ELikeness AwsLikeness(const CImageStart& start);
[[nodiscard]] ELikeness FakeTapeLikeness(const CImageStart& start);
[[nodiscard]] ELikeness SimhLikeness(const CImageStart& start);

// Which header class reads a format's chunks: CAWSChunkHdr (tape/format/AWS.h),
// CFKTChunkHdr (tape/format/FKT.h), CSimhChunkHdr (tape/format/SIMH.h). A
// small number, usable as an array index.
enum class EHeaderClass : std::uint8_t { Aws = 0, FakeTape = 1, Simh = 2 };
inline constexpr std::size_t kHeaderClassCount = 3;

struct CTapeFormat {
    EHeaderClass headerClass;
    // As the user sees it: in messages and the Tape Summary.
    const char* name;
    // One word for programs (the JSON reports' "format", refined there by
    // the compression a compressing format's blocks use).
    const char* shortName;
    // Bytes of one chunk header, before the chunk's data. For SIMH, whose
    // records the index splits into entries, the length word before a
    // record and the size of an entry's header image (tape/format/SIMH.h).
    std::uint8_t hdrSize;
    // Blocks may be stored compressed (HET zlib or bzip2, Bus-Tech).
    bool compressedBlocks;
    // Headers carry flag bytes (the scan collects the bits seen).
    bool flagBytes;
    // A block may run over several chunks (begin, middle and end segments);
    // otherwise every block is one whole chunk.
    bool multiChunkBlocks;
    // The most data one block can hold; 0 when the format sets no limit of
    // its own (a block of many chunks).
    std::uint32_t maxBlockData;
    // A tapemark as the file holds it: what the fixer writes into an image
    // with no complete block.
    const std::uint8_t* tapeMark;
    std::uint8_t tapeMarkSize;
    // How sure the format is that a file is one of its images.
    ELikeness (*likeness)(const CImageStart& start);
};

inline constexpr std::uint8_t kAwsTapeMark[] = {0x00, 0x00, 0x00, 0x00, 0x40, 0x00};
inline constexpr std::uint8_t kFakeTapeTapeMark[] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
inline constexpr std::uint8_t kSimhTapeMark[] = {0x00, 0x00, 0x00, 0x00};

inline constexpr CTapeFormat kAwsTapeFormat{EHeaderClass::Aws, "AWS/HET/BusTech", "AWSTAPE", 6, true, true, true, 0,
                                          kAwsTapeMark, sizeof kAwsTapeMark, AwsLikeness};
inline constexpr CTapeFormat kFakeTapeFormat{EHeaderClass::FakeTape, "Flex FakeTape", "FakeTape", 12, false, false, false,
                                             65535, kFakeTapeTapeMark, sizeof kFakeTapeTapeMark, FakeTapeLikeness};
// SIMH magtape (.tap): a record is one block (in the index one or more
// entries), of up to 268,435,455 bytes (a 28-bit length).
inline constexpr CTapeFormat kSimhTapeFormat{EHeaderClass::Simh, "SIMH", "SIMH", 4, false, false, false, 0x0FFFFFFF,
                                             kSimhTapeMark, sizeof kSimhTapeMark, SimhLikeness};

// Every format, in the order recognition prefers them on a tie.
inline constexpr const CTapeFormat* kTapeFormats[] = {&kAwsTapeFormat, &kFakeTapeFormat, &kSimhTapeFormat};

// The descriptor of a header class.
[[nodiscard]] constexpr const CTapeFormat& TapeFormatOf(EHeaderClass headerClass)
{
    switch (headerClass) {
    case EHeaderClass::FakeTape: return kFakeTapeFormat;
    case EHeaderClass::Simh: return kSimhTapeFormat;
    case EHeaderClass::Aws: break;
    }
    return kAwsTapeFormat;
}
// The old two-way choice, for callers that still name a format by it.
[[nodiscard]] constexpr const CTapeFormat& TapeFormatOf(bool isFakeTape)
{
    return isFakeTape ? kFakeTapeFormat : kAwsTapeFormat;
}

// The largest chunk header of any format.
inline constexpr std::size_t kMaxHdrSize = 12;
static_assert(CImageStart::kBytes >= kMaxHdrSize, "the first read holds a whole header of any format");

struct CRecognition {
    const CTapeFormat* format = nullptr;  // nullptr: no tape image (or a read error)
    bool readError = false;               // the code is in platform::GetLastError()
};

// Which format the open file is, under rule.
[[nodiscard]] CRecognition RecogniseTapeFormat(platform::File& file, ERecognitionRule rule);
// The same from first bytes already read.
[[nodiscard]] const CTapeFormat* RecogniseTapeFormat(const CImageStart& start, ERecognitionRule rule);
