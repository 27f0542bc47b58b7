#include "tape/ListingText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tape/BlockListing.h"

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
constexpr std::size_t kLongestLine = 256;  // far more than any row needs
constexpr char kTapeMarkLine[] = "*******\t(tapemark)\t*******\n";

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

// A number counted up one by one as decimal digits, without a division per step.
class CDecimalCounter {
public:
    void Set(std::uint32_t value)
    {
        m_begin = kDigits;
        do {
            m_digits[--m_begin] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
    }
    void Increment()
    {
        int i = kDigits - 1;
        while (i >= m_begin && m_digits[i] == '9')
            m_digits[i--] = '0';
        if (i < m_begin)
            m_digits[--m_begin] = '1';
        else
            ++m_digits[i];
    }
    [[nodiscard]] const char* Digits() const { return m_digits + m_begin; }
    [[nodiscard]] int Count() const { return kDigits - m_begin; }

private:
    static constexpr int kDigits = 10;
    char m_digits[kDigits] = {};
    int m_begin = kDigits;
};

class CLineBuffer {
public:
    explicit CLineBuffer(std::FILE* out) : m_out(out), m_buffer(kBufferSize) {}
    // Room for one line.
    char* Line()
    {
        if (m_used + kLongestLine > m_buffer.size())
            Flush();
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

char* Put(char* out, const std::string& text)
{
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace

bool WriteListingText(const CBlockListing& listing, const CLocale& locale, std::FILE* out)
{
    const CDigitGrouping grouping(locale);
    CLineBuffer lines(out);
    // "80 bytes\n" for every 16-bit size met so far.
    std::vector<std::string> sizeTexts(65536);
    std::string filePrefix;  // "File: 3\tBlock: "
    CDecimalCounter block;
    bool inFile = false;  // the row before was a block row of the same file

    for (std::int32_t row = 0; row < listing.RowCount(); ++row) {
        char* at = lines.Line();
        // Tapemark and error rows, and only they, have no size.
        const std::int32_t size = listing.BlockSize(row);
        if (size == 0 && listing.IsTapeMarkRow(row)) {
            at = Put(at, std::string(kTapeMarkLine, sizeof kTapeMarkLine - 1));
            lines.Done(at);
            inFile = false;
            continue;
        }
        // Every row between two tapemarks is a block row of one file, its
        // block number one more than the row before's.
        if (inFile) {
            block.Increment();
        } else {
            filePrefix = "File: " + grouping.Text(static_cast<std::uint32_t>(listing.FileNumber(row))) + "\tBlock: ";
            block.Set(static_cast<std::uint32_t>(listing.BlockNumber(row)));
            inFile = true;
        }
        at = Put(at, filePrefix);
        at = grouping.PutDigits(at, block.Digits(), block.Count());
        *at++ = '\t';
        if (size == 0 && listing.IsErrorRow(row)) {
            at = Put(at, std::string("(error)\n"));
        } else if (size < 65536) {
            std::string& text = sizeTexts[static_cast<std::size_t>(size)];
            if (text.empty())
                text = grouping.Text(static_cast<std::uint32_t>(size)) + " bytes\n";
            at = Put(at, text);
        } else {
            at = Put(at, grouping.Text(static_cast<std::uint32_t>(size)) + " bytes\n");
        }
        lines.Done(at);
    }
    return lines.Flush();
}
