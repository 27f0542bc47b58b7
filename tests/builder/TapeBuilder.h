#pragma once
// The test tape image builder: describe a tape with TapePlan, Build() it into
// an Image (bytes plus a chunk and block layout), damage it precisely, write
// it out. WritePlan() streams images too big for memory through the
// production writer (tape/write/TapeWriter.h).
//
//   tapebuild::TapePlan plan(tapebuild::Format::Aws);
//   plan.Vol1("VOL001").Hdr("PAYROLL.MASTER").TapeMark()
//       .Blocks(10, 800, tapebuild::Fill::Text).TapeMark()
//       .Eof("PAYROLL.MASTER").TapeMark().TapeMark();
//   tapebuild::Image img = tapebuild::Build(plan);
//   img.CutInsideHeader(3).AppendZeros(6);
//   img.WriteTo(path);

#include "tests/builder/BlockContent.h"
#include "tests/builder/LabelRecords.h"
#include "tests/builder/PlanWriter.h"
#include "tests/builder/TapeFormat.h"
#include "tests/builder/TapeImage.h"
#include "tests/builder/TapePlan.h"

namespace tapebuild {

// Expands the description into an image in memory. Throws
// std::invalid_argument for a description the format cannot hold (a FakeTape
// block over 65,535 bytes, a compressed FakeTape block, an empty block, a
// chunk size outside 1..65535).
[[nodiscard]] Image Build(const TapePlan& plan);

}  // namespace tapebuild
