#pragma once
// The AWSTAPE header as raw bytes: 6 bytes, current length (LE16), previous
// length (LE16), flags byte 1, flags byte 2. The flag bits are named here, and
// so are the few tests that the loops over every chunk of an image make
// inline instead of the full classification (CAWSChunkHdr::KindOf): those
// loops run once per chunk of images with millions of them, and nearly every
// chunk is a plain whole block.

#include <cstdint>

// Flags byte 1: where the chunk lies in its block, or a tapemark; a spare bit
// a header may set; two bits that must be zero; HET compression.
inline constexpr std::uint8_t FLAGS1_BOB = 0x80;
inline constexpr std::uint8_t FLAGS1_TAPEMARK = 0x40;
inline constexpr std::uint8_t FLAGS1_EOB = 0x20;
inline constexpr std::uint8_t FLAGS1_SPARE = 0x10;
inline constexpr std::uint8_t FLAGS1_RESERVED = 0x0C;
inline constexpr std::uint8_t FLAGS1_BZIP2 = 0x02;
inline constexpr std::uint8_t FLAGS1_ZLIB = 0x01;
inline constexpr std::uint8_t FLAGS1_HET_COMPRESSION = FLAGS1_BZIP2 | FLAGS1_ZLIB;
inline constexpr std::uint8_t FLAGS1_WHOLE_BLOCK = FLAGS1_BOB | FLAGS1_EOB;
inline constexpr std::uint8_t FLAGS1_SEGMENT = FLAGS1_BOB | FLAGS1_TAPEMARK | FLAGS1_EOB;

static_assert((FLAGS1_SEGMENT | FLAGS1_SPARE | FLAGS1_RESERVED | FLAGS1_HET_COMPRESSION) == 0xFF &&
              (FLAGS1_SEGMENT & (FLAGS1_SPARE | FLAGS1_RESERVED | FLAGS1_HET_COMPRESSION)) == 0 &&
              (FLAGS1_SPARE & (FLAGS1_RESERVED | FLAGS1_HET_COMPRESSION)) == 0 &&
              (FLAGS1_RESERVED & FLAGS1_HET_COMPRESSION) == 0,
              "every bit of flags byte 1 has one meaning");

// Flags byte 2: Bus-Tech compression in its two top bits, the rest must be
// zero.
inline constexpr std::uint8_t FLAGS2_BT_ZLIB = 0x80;
inline constexpr std::uint8_t FLAGS2_BT_HW = 0x40;
inline constexpr std::uint8_t FLAGS2_BT_COMPRESSION = FLAGS2_BT_ZLIB | FLAGS2_BT_HW;
inline constexpr std::uint8_t FLAGS2_RESERVED = 0x3F;
static_assert((FLAGS2_BT_COMPRESSION | FLAGS2_RESERVED) == 0xFF && (FLAGS2_BT_COMPRESSION & FLAGS2_RESERVED) == 0,
              "every bit of flags byte 2 has one meaning");

[[nodiscard]] constexpr std::uint16_t AwsCurLen(const std::uint8_t* raw)
{
    return static_cast<std::uint16_t>(raw[0] | (raw[1] << 8));
}

[[nodiscard]] constexpr std::uint16_t AwsPrevLen(const std::uint8_t* raw)
{
    return static_cast<std::uint16_t>(raw[2] | (raw[3] << 8));
}

constexpr void AwsPutHeader(std::uint8_t* raw, std::uint16_t curLen, std::uint16_t prevLen, std::uint8_t flags1,
                            std::uint8_t flags2)
{
    raw[0] = static_cast<std::uint8_t>(curLen & 0xFF);
    raw[1] = static_cast<std::uint8_t>(curLen >> 8);
    raw[2] = static_cast<std::uint8_t>(prevLen & 0xFF);
    raw[3] = static_cast<std::uint8_t>(prevLen >> 8);
    raw[4] = flags1;
    raw[5] = flags2;
}

[[nodiscard]] constexpr bool AwsIsCompressed(std::uint8_t flags1, std::uint8_t flags2)
{
    return (flags1 & FLAGS1_HET_COMPRESSION) != 0 || (flags2 & FLAGS2_BT_COMPRESSION) != 0;
}

// A whole block with data, no compression and no spare bit: the chunk nearly
// every image is made of, and always valid.
[[nodiscard]] constexpr bool AwsIsPlainWholeBlock(const std::uint8_t* raw)
{
    return raw[4] == FLAGS1_WHOLE_BLOCK && raw[5] == 0 && (raw[0] | raw[1]) != 0;
}

// A valid tapemark leaves nothing to choose: no data, no other flag bit.
[[nodiscard]] constexpr bool AwsIsTapeMark(const std::uint8_t* raw)
{
    return raw[4] == FLAGS1_TAPEMARK && raw[5] == 0 && (raw[0] | raw[1]) == 0;
}

// Flags that set neither a reserved bit nor the tapemark bit: a data chunk,
// valid or not, whose every flag bit the packed byte below keeps, and after
// which the chain goes on in the same file.
[[nodiscard]] constexpr bool AwsHasDataFlagsOnly(std::uint8_t flags1, std::uint8_t flags2)
{
    return (flags1 & (FLAGS1_RESERVED | FLAGS1_TAPEMARK)) == 0 && (flags2 & FLAGS2_RESERVED) == 0;
}

// The flag bits a header may set fit one byte: flags byte 1 without its
// reserved bits, the HET bits moved up into their place, and the two Bus-Tech
// bits of flags byte 2 at the bottom.
inline constexpr std::uint8_t kPackedFlags1High = FLAGS1_SEGMENT | FLAGS1_SPARE;

[[nodiscard]] constexpr std::uint8_t AwsPackFlags(std::uint8_t flags1, std::uint8_t flags2)
{
    return static_cast<std::uint8_t>((flags1 & kPackedFlags1High) | ((flags1 & FLAGS1_HET_COMPRESSION) << 2) |
                                     ((flags2 & FLAGS2_BT_COMPRESSION) >> 6));
}

[[nodiscard]] constexpr std::uint8_t AwsUnpackFlags1(std::uint8_t packed)
{
    return static_cast<std::uint8_t>((packed & kPackedFlags1High) | ((packed >> 2) & FLAGS1_HET_COMPRESSION));
}

[[nodiscard]] constexpr std::uint8_t AwsUnpackFlags2(std::uint8_t packed)
{
    return static_cast<std::uint8_t>((packed << 6) & FLAGS2_BT_COMPRESSION);
}

// A plain whole block packs to its own flags byte 1.
static_assert(AwsPackFlags(FLAGS1_WHOLE_BLOCK, 0) == FLAGS1_WHOLE_BLOCK);

// Everything the kind of a header depends on, as one number: its two flag
// bytes and whether it announces data. The previous length takes no part, so
// consecutive headers of an image nearly always share a key.
[[nodiscard]] constexpr std::uint32_t AwsKindKey(const std::uint8_t* raw)
{
    return raw[4] | (raw[5] << 8) | (((raw[0] | raw[1]) != 0 ? 1u : 0u) << 16);
}
