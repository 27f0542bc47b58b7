#pragma once
// Streams a tape description to a file through the production writer
// (tape/write/TapeWriter.h), for images too big to build in memory: generated
// blocks are filled as Build() fills them, and Fill::Hole blocks are left as
// holes.
//
//   tapebuild::WritePlan(plan, path);
//
// or, mixing a plan with blocks of one's own:
//
//   tapebuild::TapeWriter out(path, tapebuild::Format::Aws);
//   tapebuild::PlanWriter(out).Write(plan);
//   for (...) out.WriteBlock(record);        // 80-byte blocks, ~12 M per GiB
//   out.Finish();

#include <cstdint>
#include <string>
#include <vector>

#include "tape/write/TapeWriter.h"
#include "tests/builder/TapeFormat.h"
#include "tests/builder/TapePlan.h"

namespace tapebuild {

using tapewrite::TapeWriter;

// Writes the blocks and tapemarks of a plan, in order, to a writer made for
// the plan's format; generated text is encoded in the plan's charset.
class PlanWriter {
public:
    explicit PlanWriter(TapeWriter& out, Charset charset = Charset::Ebcdic) : m_out(out), m_charset(charset) {}

    // A generated block as described; Fill::Hole leaves the data as a hole.
    void WriteBlock(const BlockPlan& block);
    // Every item of the plan, in order.
    void Write(const TapePlan& plan);

private:
    TapeWriter& m_out;
    Charset m_charset;
    std::vector<std::uint8_t> m_scratch;
};

// Streams a whole description to `path`; gives the image size.
std::uint64_t WritePlan(const TapePlan& plan, const std::string& path);

}  // namespace tapebuild
