#pragma once
// The small images of the walk tests: one 120-byte text block and a tapemark,
// and the same with three stray bytes after it, which a repair cuts off.

#include "tests/builder/TapeBuilder.h"
#include "tests/fixer/ScratchDir.h"

namespace fixertest {

inline Bytes IntactTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(120, tapebuild::Fill::Text).TapeMark();
    return tapebuild::Build(plan).bytes;
}

inline Bytes BrokenTape()
{
    tapebuild::TapePlan plan(tapebuild::Format::Aws);
    plan.Block(120, tapebuild::Fill::Text).TapeMark();
    return tapebuild::Build(plan).AppendBytes({1, 2, 3}).bytes;
}

}  // namespace fixertest
