#pragma once
// The reports for programs, in JSON (RFC 8259), schema version 1 as the
// manual describes it (Command line > Output for programs): numbers as
// numbers, never grouped for a locale; labels and names as Unicode strings.
// The block list and Find's matches are JSON Lines (one object a line, a
// header object first) so that a tape of millions of rows streams; the
// Tape Summary and Block Details are one object each.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

class COrdavisDoc;
class CBlockListing;

inline constexpr int kJsonSchemaVersion = 1;

// {"type":"listing",...} and a line per row: the list as --list prints it.
void WriteListingJson(const COrdavisDoc& doc, const CBlockListing& listing, std::FILE* out);

// Find's header line, and the line of one match.
[[nodiscard]] std::string FindJsonHeader(const COrdavisDoc& doc, const std::string& text);
[[nodiscard]] std::string FindJsonMatch(const CBlockListing& listing, std::int32_t row, std::int64_t offset);

// The Block Details of list row `row` whose block is blockLength bytes long.
[[nodiscard]] std::string BlockDetailsJson(COrdavisDoc& doc, const CBlockListing& listing, std::int32_t row,
                                           std::uint32_t blockLength);

// The Tape Summary, given piece by piece (a tape can have millions of files).
void WriteTapeSummaryJson(const COrdavisDoc& doc, const CBlockListing& listing,
                          const std::function<void(const std::string&)>& put);
