/*
 * Gathers neighbouring AWSTAPE chunks that would come out of the writer unchanged and has the
 * writer copy each gathered range whole; Take extends or ends the run, Flush copies it.
 */
#include "tape/convert/PlainRun.h"

#include "tape/format/AWSHeaderRules.h"

bool CPlainRun::Take(const std::uint8_t* header, std::int64_t offset)
{
    // A chunk that does not start where the run ends cannot join it, so the run is copied first.
    if (m_start >= 0 && offset != m_end)
        Flush();
    // The header must chain to the run's last chunk or, with no run open, to the last chunk the
    // writer wrote.
    const std::uint16_t prevLen = m_start >= 0 ? m_lastLen : m_writer.NextPrevLen();
    const std::uint16_t curLen = AwsCurLen(header);
    const bool block = AwsIsPlainWholeBlock(header) && curLen <= m_maxChunk;
    const bool tapeMark = curLen == 0 && header[4] == FLAGS1_TAPEMARK && header[5] == 0;
    if ((!block && !tapeMark) || AwsPrevLen(header) != prevLen) {
        Flush();
        return false;
    }
    if (m_start < 0)
        m_start = m_end = offset;
    m_end += 6 + curLen;
    ++m_chunks;
    m_blocks += block ? 1 : 0;
    m_lastLen = curLen;
    if (m_end - m_start >= kMaxRun)
        Flush();
    return true;
}

void CPlainRun::Flush()
{
    if (m_start < 0)
        return;
    m_writer.CopyChunks(m_fd, m_start, static_cast<std::uint64_t>(m_end - m_start), m_chunks, m_blocks, m_lastLen);
    m_start = -1;
    m_chunks = 0;
    m_blocks = 0;
}
