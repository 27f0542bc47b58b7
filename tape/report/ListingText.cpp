#include "tape/report/ListingText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tape/report/BlockListing.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::string_view kTapeMarkLine = "*******\t(tapemark)\t*******\n";
constexpr std::string_view kErrorText = "(error)\n";

// The locale's digit grouping, learnt from one number with every digit
// position an int32_t has: where separators stand, counted in digits from
// the right, and what they are. Grouping depends on nothing else, so every
// other number is grouped the same way.
class CDigitGrouping {
public:
    explicit CDigitGrouping(const CLocale& locale)
    {
        const std::string probe = locale.FormatNumber(std::int32_t{1234567890});
        int digits = 0;
        std::size_t end = probe.size();
        while (end > 0) {
            std::size_t start = end;
            while (start > 0 && (probe[start - 1] < '0' || probe[start - 1] > '9'))
                --start;
            if (start < end && digits > 0)
                m_separators.emplace_back(digits, probe.substr(start, end - start));
            if (start == 0)
                break;
            ++digits;
            end = start - 1;
        }
    }
    // Writes value grouped at out; gives the end.
    char* Put(char* out, std::uint32_t value) const
    {
        char digits[10];
        int n = 10;
        do {
            digits[--n] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        return PutDigits(out, digits + n, 10 - n);
    }
    // Writes count decimal digits (most significant first) grouped at out.
    char* PutDigits(char* out, const char* digits, int count) const
    {
        if (m_separators.empty() || count <= m_separators.front().first) {
            std::memcpy(out, digits, static_cast<std::size_t>(count));
            return out + count;
        }
        for (int i = 0; i < count; ++i) {
            const int right = count - i;  // digits from here to the right end
            for (const auto& [at, sep] : m_separators)
                if (at == right && i > 0)
                    out = std::copy(sep.begin(), sep.end(), out);
            *out++ = digits[i];
        }
        return out;
    }
    [[nodiscard]] std::string Text(std::uint32_t value) const
    {
        char text[64];
        return std::string(text, Put(text, value));
    }

private:
    std::vector<std::pair<int, std::string>> m_separators;  // ascending digit counts
};

// The start of a block row, "File: 3\tBlock: 1,234\t", made once per file
// and counted up from row to row. The last 8 bytes, where the last digits
// are, live in a register: counting them up in memory and then copying the
// text out stalls each row until the byte stored has reached the cache.
class CRowHead {
public:
    explicit CRowHead(const CDigitGrouping& grouping) : m_grouping(grouping) {}

    void Start(std::uint32_t file, std::uint32_t block)
    {
        m_prefix = "File: " + m_grouping.Text(file) + "\tBlock: ";
        m_block = block;
        Render();
    }
    void Increment()
    {
        ++m_block;
        // A carry goes leftwards over the separators, which are no digits;
        // one that leaves the last 8 bytes, or makes the number longer, has
        // the text made again.
        const std::size_t tailStart = m_length - kTail;
        for (std::size_t i = m_length - 2; i >= tailStart && i >= m_prefix.size(); --i) {
            const unsigned shift = 8 * static_cast<unsigned>(i - tailStart);
            const auto c = static_cast<char>(m_tail >> shift);
            if (c >= '0' && c < '9') {
                m_tail += std::uint64_t{1} << shift;
                return;
            }
            if (c == '9')
                m_tail -= std::uint64_t{9} << shift;
        }
        Render();
    }
    [[nodiscard]] std::size_t Length() const { return m_length; }
    // Writes the text at out, which has room for Length() + kCopy bytes.
    char* Put(char* out) const
    {
        PutText(out, m_text.data(), m_length);
        std::memcpy(out + m_length - kTail, &m_tail, kTail);
        return out + m_length;
    }

    // The most bytes Put writes beyond Length().
    static constexpr std::size_t kCopy = 64;
    // Copies length bytes of text (kCopy readable bytes or more) to out,
    // which has room for length + kCopy bytes: a copy of a fixed size is a
    // few vector moves, where one of the exact length would be a call.
    static char* PutText(char* out, const char* text, std::size_t length)
    {
        if (length <= 16)
            std::memcpy(out, text, 16);
        else if (length <= 32)
            std::memcpy(out, text, 32);
        else if (length <= kCopy)
            std::memcpy(out, text, kCopy);
        else
            std::memcpy(out, text, length);
        return out + length;
    }

private:
    static constexpr std::size_t kTail = sizeof(std::uint64_t);
    static_assert(std::endian::native == std::endian::little, "byte i of the tail is bits 8i to 8i + 7");

    void Render()
    {
        char number[64];
        const std::size_t digits = static_cast<std::size_t>(m_grouping.Put(number, m_block) - number);
        m_length = m_prefix.size() + digits + 1;  // never below kTail: "File: 1\tBlock: 1\t"
        m_text.assign(std::max(m_length, kCopy), '\0');
        std::memcpy(m_text.data(), m_prefix.data(), m_prefix.size());
        std::memcpy(m_text.data() + m_prefix.size(), number, digits);
        m_text[m_length - 1] = '\t';
        std::memcpy(&m_tail, m_text.data() + m_length - kTail, kTail);
    }

    const CDigitGrouping& m_grouping;
    std::string m_prefix;
    std::uint32_t m_block = 0;
    std::vector<char> m_text;  // the whole text as Render made it; the tail is m_tail
    std::size_t m_length = 0;
    std::uint64_t m_tail = 0;  // the last kTail bytes, in memory order
};

// "80 bytes\n" for a block size: the last one at hand, and every 16-bit
// size met so far formatted once.
class CSizeText {
public:
    explicit CSizeText(const CDigitGrouping& grouping)
        : m_grouping(grouping), m_texts(65536), m_longest16(Made(UINT16_MAX).size())
    {
    }

    // The longest text of a 16-bit size.
    [[nodiscard]] std::size_t Longest16() const { return m_longest16; }
    // Room out needs for the text of size.
    [[nodiscard]] std::size_t Room(std::uint32_t size)
    {
        Choose(size);
        return m_length + CRowHead::kCopy;
    }
    // Writes the text of size at out, which has room for Room(size) bytes.
    char* Put(char* out, std::uint32_t size)
    {
        Choose(size);
        return CRowHead::PutText(out, m_text.data(), m_length);
    }

private:
    [[nodiscard]] std::string Made(std::uint32_t size) const { return m_grouping.Text(size) + " bytes\n"; }
    void Choose(std::uint32_t size)
    {
        if (size != m_size)
            Make(size);
    }
    void Make(std::uint32_t size)
    {
        std::string made;
        const std::string* text = &made;
        if (size < m_texts.size()) {
            std::string& cached = m_texts[size];
            if (cached.empty())
                cached = Made(size);
            text = &cached;
        } else {
            made = Made(size);
        }
        m_size = size;
        m_length = text->size();
        m_text.assign(std::max(m_length, CRowHead::kCopy), '\0');
        std::memcpy(m_text.data(), text->data(), m_length);
    }

    const CDigitGrouping& m_grouping;
    std::vector<std::string> m_texts;
    std::size_t m_longest16;
    std::uint32_t m_size = UINT32_MAX;  // no block is this large: nothing chosen yet
    std::vector<char> m_text;
    std::size_t m_length = 0;
};

class CLineBuffer {
public:
    explicit CLineBuffer(std::FILE* out) : m_out(out), m_buffer(kBufferSize) {}
    // Room for count bytes.
    char* Room(std::size_t count)
    {
        if (m_used + count > m_buffer.size()) {
            Flush();
            if (count > m_buffer.size())
                m_buffer.resize(count);
        }
        return m_buffer.data() + m_used;
    }
    void Done(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }
    bool Flush()
    {
        if (m_used != 0 && std::fwrite(m_buffer.data(), 1, m_used, m_out) != m_used)
            m_ok = false;
        m_used = 0;
        return m_ok;
    }

private:
    std::FILE* m_out;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

char* Put(char* out, std::string_view text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

bool WriteListingText(const CBlockListing& listing, const CLocale& locale, std::FILE* out)
{
    const CDigitGrouping grouping(locale);
    CLineBuffer lines(out);
    CRowHead head(grouping);
    CSizeText sizeText(grouping);
    bool inFile = false;  // the row before was a block row of the same file
    auto nextHead = [&](std::int32_t row) {
        // Every row between two tapemarks is a block row of one file, its
        // block number one more than the row before's.
        if (inFile) {
            head.Increment();
        } else {
            head.Start(static_cast<std::uint32_t>(listing.FileNumber(row)),
                       static_cast<std::uint32_t>(listing.BlockNumber(row)));
            inFile = true;
        }
    };

    const std::int32_t rows = listing.RowCount();
    for (std::int32_t row = 0; row < rows;) {
        // Rows whose sizes lie in the list's 16-bit array, the most of any
        // tape, go without a lookup per row.
        const std::int32_t plainEnd = listing.PlainRowsEnd(row);
        const std::uint16_t* sizes = listing.RowSizes(row);
        for (const std::int32_t first = row; row < plainEnd; ++row) {
            const std::uint16_t size = sizes[row - first];
            nextHead(row);
            char* at = lines.Room(head.Length() + sizeText.Longest16() + 2 * CRowHead::kCopy);
            at = head.Put(at);
            lines.Done(sizeText.Put(at, size));
        }
        if (row == rows)
            break;

        // A tapemark, or a block whose size is no 16-bit number.
        if (listing.IsTapeMarkRow(row)) {
            lines.Done(Put(lines.Room(kTapeMarkLine.size()), kTapeMarkLine));
            inFile = false;
        } else {
            nextHead(row);
            const bool error = listing.IsErrorRow(row);
            const auto size = static_cast<std::uint32_t>(listing.BlockSize(row));
            char* at = lines.Room(head.Length() + CRowHead::kCopy + (error ? kErrorText.size() : sizeText.Room(size)));
            at = head.Put(at);
            lines.Done(error ? Put(at, kErrorText) : sizeText.Put(at, size));
        }
        ++row;
    }
    return lines.Flush();
}
