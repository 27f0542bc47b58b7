#pragma once
// Standard tape label records (80 characters, as ASCII text before encoding).
// Field layout follows the usual mainframe standard label:
//   VOL1: serial at 4 (6), owner at 41 (10)
//   HDR1/EOF1/EOV1: data set name at 4 (17), volume serial at 21 (6), volume
//     sequence at 27 (4), data set sequence at 31 (4), block count at 54 (6)
//   HDR2/EOF2/EOV2: record format at 4, block length at 5 (5), record length
//     at 10 (5), job name at 17 (8), '/' at 25, step name at 26 (8)

#include <cstdint>
#include <string>

#include "tests/builder/TapePlan.h"

namespace tapebuild {

inline constexpr std::size_t kLabelSize = 80;

[[nodiscard]] std::string Vol1Record(const std::string& serial, const std::string& owner);
// `id` is "HDR1", "EOF1" or "EOV1".
[[nodiscard]] std::string Label1Record(const std::string& id, const std::string& dataSetName,
                                       const std::string& volSerial, std::uint32_t dataSetNumber,
                                       std::uint32_t blockCount);
// `id` is "HDR2", "EOF2" or "EOV2".
[[nodiscard]] std::string Label2Record(const std::string& id, const DataSetInfo& info);
// The text padded with blanks or cut to 80 characters.
[[nodiscard]] std::string PadRecord(const std::string& text);

}  // namespace tapebuild
