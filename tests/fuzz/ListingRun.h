#pragma once
// Opens arbitrary bytes as a tape image and runs everything the browser does
// with a tape that has no window: the scan, the listing pass, the Tape Summary
// and the Block Details of a few rows. For the fuzzer and for sweeps over
// damaged images in the tests.

#include <cstddef>
#include <cstdint>
#include <string>

// Runs over the bytes, written to a scratch file in dir; gives the number of
// list rows (0 when the image did not open).
std::int32_t RunListingOnBytes(const std::uint8_t* data, std::size_t size, const std::string& dir);
