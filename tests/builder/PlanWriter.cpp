/*
 * Expands each plan item by its count into calls on a TapeWriter. Tapemarks and markers pass
 * straight through, and holes go out as hole blocks. Other blocks are filled into one reused
 * scratch buffer first. WritePlan finishes the writer before reading its byte count.
 */
#include "tests/builder/PlanWriter.h"

#include "tests/builder/BlockContent.h"

namespace tapebuild {

void PlanWriter::WriteBlock(const BlockPlan& block)
{
    if (block.fill == Fill::Hole) {
        m_out.WriteHoleBlock(block.size, block.options);
        return;
    }
    // The writer's block count takes the place of the running block index that Build passes, so
    // generated content follows the block's position in the output.
    FillBlockData(block, m_out.BlockCount(), m_charset, m_scratch);
    m_out.WriteBlock(m_scratch, block.options);
}

void PlanWriter::Write(const TapePlan& plan)
{
    for (const PlanItem& item : plan.Items()) {
        for (std::uint64_t n = 0; n < item.count; ++n) {
            if (item.kind == PlanItem::Kind::TapeMarks)
                m_out.WriteTapeMark();
            else if (item.kind == PlanItem::Kind::Markers)
                m_out.WriteMarker(item.marker);
            else
                WriteBlock(item.block);
        }
    }
}

std::uint64_t WritePlan(const TapePlan& plan, const std::string& path)
{
    TapeWriter writer(path, plan.GetFormat(), plan.GetMaxChunk(), plan.GetZlibLevel());
    PlanWriter(writer, plan.GetCharset()).Write(plan);
    writer.Finish();
    return writer.BytesWritten();
}

}  // namespace tapebuild
