#pragma once
// The little tape description language of the tapebuild command.
//
// A description is a list of statements separated by ';' or line breaks;
// '#' starts a comment that runs to the end of the line. Words are separated
// by blanks; a word in double quotes may contain blanks and ';'.
//
//   vol1 SERIAL [OWNER]              VOL1 label
//   hdr NAME [job J] [step S] [recfm F] [blksize N] [lrecl N]
//                                    HDR1 + HDR2 labels
//   eof NAME [count N] [...]         EOF1 + EOF2 (count: data blocks since hdr)
//   eov NAME [count N] [...]         EOV1 + EOV2
//   label TEXT                       any 80-byte record, e.g. label "UHL1 X"
//   tm [N] | tapemark [N]            N tapemarks (default 1)
//   block SIZE FILL [OPTIONS]        one generated block
//   blocks COUNTxSIZE FILL [OPTIONS] COUNT equal blocks
//   text "TEXT" [OPTIONS]            a block holding the text
//   hex HEXBYTES [OPTIONS]           a block holding these bytes (e.g. C8C4D9F1)
//
// FILL:    text (80-byte records) | pattern | zeros | random | hole
//          (hole: zeros the streaming writer leaves as a sparse hole)
// OPTIONS: stored | zlib | bzip2 | bt-zlib | bt-hw   (how the block is stored;
//          default: the format's own compression)
//          chunk N   (split into chunks of at most N data bytes)
//          spare     (set the ignored 0x10 flag bit)
//          oddprev   (previous-length fields one more than the chunk before holds)
// Label statements take the storing options too (e.g. "hdr X stored").
// Sizes and counts accept k, M and G suffixes (1k = 1024).

#include <string_view>

#include "tests/builder/TapePlan.h"

namespace tapebuild {

struct DescriptionSettings {
    Format format = Format::Aws;
    Charset charset = Charset::Ebcdic;
    std::size_t maxChunk = kMaxChunkData;
    int zlibLevel = -1;
};

// Throws std::invalid_argument("statement N (...): what is wrong").
[[nodiscard]] TapePlan ParseDescription(std::string_view text, const DescriptionSettings& settings);

// "1234", "64k", "1M", "4G"; throws std::invalid_argument.
[[nodiscard]] std::uint64_t ParseSize(std::string_view word);
// Pairs of hex digits, blanks ignored; throws std::invalid_argument.
[[nodiscard]] std::vector<std::uint8_t> ParseHexBytes(std::string_view hex);

}  // namespace tapebuild
