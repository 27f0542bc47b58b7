#pragma once
// Statistics of one physical file of a tape: the chunks up to and including a
// tapemark, or those after the last tapemark.

#include <cstdint>
#include <string>

struct CFileStats {
    std::string m_strLabel1;        // last HDR1, EOF1 or EOV1 label text of the file
    std::string m_strLabel2;        // last HDR2, EOF2 or EOV2 label text
    std::int64_t m_nTotalBytes = 0; // every header (the closing tapemark's too) plus stored data
    std::int64_t m_nChunks = 0;     // data chunks; the tapemark is not one
    std::int64_t m_nDataBytes = 0;  // stored data bytes (compressed size where compressed)
    std::int64_t m_nBlockBytes = 0; // logical bytes after decompression, filled by the listing

    friend bool operator==(const CFileStats&, const CFileStats&) = default;
};
