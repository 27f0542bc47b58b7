#pragma once
// The block list as text, one line per row with the File, Block and Bytes
// columns separated by tabs, exactly as CBlockListing::ColumnText words them;
// made for millions of rows: lines are built in a large buffer, the numbers
// of a file and the texts of block sizes are formatted once, not per row,
// and block numbers are counted up in the text of the row before.

#include <cstdio>

#include "utility/Locale.h"

class CBlockListing;

// Writes every row of listing to out; false when a write failed.
bool WriteListingText(const CBlockListing& listing, const CLocale& locale, std::FILE* out);
