// libFuzzer entry: arbitrary blocks through the deblocker under every record
// format, and the records it gives through the text lines. The first byte
// picks the format (bits 0-1 the kind, 2 blocked, 3 spanned), the code page
// (bits 4-6) and stripping (bit 7); LRECL and BLKSIZE follow, 2 bytes each
// (little-endian); the rest is blocks, each a 2-byte length and as many bytes
// as are left up to it.
// Besides what AddressSanitizer catches, the records may never hold more
// bytes than the blocks did.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tape/extract/Deblocker.h"
#include "tape/extract/TextLines.h"

namespace {

constexpr int kCodePages[] = {1252, 37, 500, 1047, 924};

class LineSink final : public CRecordSink {
public:
    LineSink(int codePage, bool strip) : m_encoder(codePage, strip) {}
    bool Record(const std::uint8_t* data, std::size_t length) override
    {
        m_line.resize(CTextLineEncoder::MaxLineBytes(length));
        const std::size_t written = m_encoder.Encode(data, length, m_line.data());
        if (written > m_line.size() || written == 0 || m_line[written - 1] != '\n')
            std::abort();
        recordBytes += length;
        return true;
    }
    std::uint64_t recordBytes = 0;

private:
    CTextLineEncoder m_encoder;
    std::vector<std::uint8_t> m_line;
};

std::uint32_t Take16(const std::uint8_t*& data, std::size_t& size)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 2 && size > 0; ++i, ++data, --size)
        value |= static_cast<std::uint32_t>(*data) << (8 * i);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6)
        return 0;
    const std::uint8_t pick = *data++;
    --size;
    CRecordFormat format;
    format.kind = static_cast<ERecordKind>((pick & 0x03) % 3);
    format.blocked = (pick & 0x04) != 0;
    format.spanned = (pick & 0x08) != 0;
    format.lrecl = Take16(data, size);
    format.blksize = Take16(data, size);
    LineSink sink(kCodePages[((pick >> 4) & 0x07) % 5], (pick & 0x80) != 0);

    CDeblocker deblocker(format);
    CBlockPlace place;
    std::uint64_t blockBytes = 0;
    bool ok = true;
    while (ok && size > 0) {
        const std::size_t length = std::min<std::size_t>(Take16(data, size), size);
        ++place.block;
        place.imageOffset += 6 + static_cast<std::int64_t>(length);
        ok = deblocker.Block(data, length, place, sink);
        if (!ok && deblocker.Error().empty())
            std::abort();  // only the sink may stop it without a reason, and this one never does
        blockBytes += length;
        data += length;
        size -= length;
    }
    if (ok)
        (void)deblocker.Finish();
    if (sink.recordBytes > blockBytes)
        std::abort();
    return 0;
}
