#include "tests/fuzz/ListingRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "tape/doc/OrdavisDoc.h"
#include "tape/report/BlockDetails.h"
#include "tape/report/BlockListing.h"
#include "tape/report/TapeSummary.h"

namespace {

class QuietSink final : public CMessageSink {
public:
    void ShowMessage(EMessageIcon, const std::string& caption, const std::string& text) override
    {
        m_last = caption + text;  // touch the texts so a bad one is noticed
    }

private:
    std::string m_last;
};

void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    // A new file rather than a truncated one: rewriting a truncated file
    // makes some file systems flush it to disk on close.
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

}  // namespace

std::int32_t RunListingOnBytes(const std::uint8_t* data, std::size_t size, const std::string& dir)
{
    const std::string path = dir + "/fuzz-image.aws";
    WriteScratch(path, data, size);

    // One document for every run, as the browser keeps one: each open empties
    // what the one before left. A small block limit makes the limit reachable.
    static QuietSink sink;
    static COrdavisDoc doc(
        [] {
            COrdavisSettings settings;
            settings.dwMaxBlockSize = 200000;
            return settings;
        }(),
        sink);
    if (!doc.OnOpenDocument(path))
        return 0;
    CBlockListing listing;
    listing.Populate(doc);

    std::size_t total = TapeSummaryText(doc, listing).size() + TapeSummaryTitle(doc).size();
    const std::int32_t rows = listing.RowCount();
    for (const std::int32_t row : {0, rows / 2, rows - 1}) {
        if (row < 0 || row >= rows)
            continue;
        const std::uint32_t length = LoadedBlockLength(doc, listing.RowChunk(row));
        total += BlockDetailsText(doc, listing, row, length).size();
        for (int column = 0; column < CBlockListing::kColumnCount; ++column)
            total += listing.ColumnText(row, column).size();
    }
    return total > 0 ? rows : 0;
}
