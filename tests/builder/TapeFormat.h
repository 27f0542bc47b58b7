#pragma once
// The vocabulary of the test tape builder: the writer's formats and
// compression kinds (tape/write/TapeFormat.h), and how generated block and
// label text is encoded and what a generated block holds.

#include <ostream>

#include "tape/write/TapeFormat.h"

namespace tapebuild {

using tapewrite::Compression;
using tapewrite::DefaultCompression;
using tapewrite::FormatExtension;
using tapewrite::FormatName;
using tapewrite::Format;
using tapewrite::HeaderSize;
using tapewrite::IsFakeTape;
using tapewrite::IsSoftwareCompressed;
using tapewrite::kMaxChunkData;
using tapewrite::ParseFormat;
using tapewrite::ResolveCompression;
using tapewrite::CompressionFlags1;
using tapewrite::CompressionFlags2;

// Encoding of generated text and of label records.
enum class Charset { Ebcdic, Ascii };

// Contents of a generated block.
//  Text:    80-byte records of readable text (encoded in the plan's charset);
//  Pattern: byte i of block b is (i + b) & 0xFF;
//  Zeros:   all zero;
//  Random:  deterministic noise seeded by the block index (does not compress);
//  Hole:    all zero, and left as a hole by the streaming writer (never
//           compressed);
//  Bytes:   explicit bytes given with the block.
enum class Fill { Text, Pattern, Zeros, Random, Hole, Bytes };

}  // namespace tapebuild

namespace tapewrite {

// A format in a test's output (a parameterised test's name): its name. Here,
// in the format's own namespace, for the test framework to find.
inline void PrintTo(Format format, std::ostream* os) { *os << FormatName(format); }

}  // namespace tapewrite
