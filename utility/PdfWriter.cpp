/*
 * Builds a PDF file in one pass: callers reserve object numbers, write each object or stream, then
 * call Finish once. Every byte goes through Put into m_buffer, which Flush hands to the output
 * file in pieces of about a megabyte, so m_nFlushed plus the buffer size is always the file offset
 * of the next byte; BeginObject records that offset per object for the cross-reference table.
 * Streams may be deflated through one reused zlib stream into m_deflated.
 */
#include "utility/PdfWriter.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/OutputFile.h"

namespace {

// Written out in pieces of this size.
constexpr std::size_t kFlushSize = 1 << 20;

}  // namespace

void AppendPdfNumber(std::string& out, double value)
{
    // Rounding to four decimals first means 0.00004 becomes 0 and is then written as "0" rather
    // than "-0" or "0.0000".
    double rounded = std::round(value * 10000.0) / 10000.0;
    if (rounded == 0.0 || !std::isfinite(rounded))
        rounded = 0.0;  // no "-0", and nothing a reader cannot parse
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 4);
    char* end = r.ptr;
    // to_chars with fixed and precision 4 always writes a '.', so trimming zeros stops at it at
    // the latest; 2.5000 becomes "2.5" and 3.0000 becomes "3".
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(text, end);
}

void AppendPdfString(std::string& out, std::string_view bytes)
{
    out += '(';
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            const char octal[4] = {'\\', static_cast<char>('0' + (u >> 6)), static_cast<char>('0' + ((u >> 3) & 7)),
                                   static_cast<char>('0' + (u & 7))};
            out.append(octal, 4);
        } else {
            out += c;
        }
    }
    out += ')';
}

CPdfWriter::CPdfWriter(platform::OutputFile& out, int deflateLevel) : m_out(out), m_nDeflateLevel(deflateLevel)
{
    // The comment of four bytes above 127 tells transfer programs the file is binary.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

CPdfWriter::~CPdfWriter()
{
    if (m_zlib)
        deflateEnd(m_zlib.get());
}

bool CPdfWriter::Deflate(std::string_view data)
{
    // The first stream sets up zlib; later ones only reset the same stream.
    if (!m_zlib) {
        m_zlib = std::make_unique<z_stream>();
        if (deflateInit(m_zlib.get(), m_nDeflateLevel) != Z_OK) {
            m_zlib.reset();
            return false;
        }
    } else if (deflateReset(m_zlib.get()) != Z_OK) {
        return false;
    }
    z_stream& z = *m_zlib;
    // deflateBound gives an output size large enough for the whole input, so one deflate call with
    // Z_FINISH has to end the stream.
    m_deflated.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(m_deflated.data());
    z.avail_out = static_cast<uInt>(m_deflated.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        return false;
    m_deflated.resize(z.total_out);
    return true;
}

int CPdfWriter::Reserve()
{
    // Object numbers start at 1, matching the entry after the free entry 0 in the cross-reference
    // table.
    m_offsets.push_back(0);
    return static_cast<int>(m_offsets.size());
}

void CPdfWriter::BeginObject(int number)
{
    m_offsets[static_cast<std::size_t>(number - 1)] = m_nFlushed + m_buffer.size();
    m_buffer += std::to_string(number);
    m_buffer += " 0 obj\n";
}

void CPdfWriter::Object(int number, std::string_view body)
{
    BeginObject(number);
    Put(body);
    Put("\nendobj\n");
}

void CPdfWriter::Stream(int number, std::string_view entries, std::string_view data, bool compress)
{
    // When zlib fails the stream is written uncompressed, without the FlateDecode filter, rather
    // than dropped.
    if (compress) {
        compress = Deflate(data);
        if (compress)
            data = m_deflated;
    }
    BeginObject(number);
    Put("<<");
    Put(entries);
    Put(compress ? " /Filter /FlateDecode /Length " : " /Length ");
    Put(std::to_string(data.size()));
    Put(">>\nstream\n");
    Put(data);
    Put("\nendstream\nendobj\n");
}

bool CPdfWriter::Finish(int root, int info)
{
    const std::uint64_t xref = m_nFlushed + m_buffer.size();
    // Each entry is exactly 20 bytes, as the table format requires: ten offset digits, generation
    // 00000, 'n', then space and newline.
    Put("xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (const std::uint64_t offset : m_offsets) {
        // Offset 0 cannot belong to a written object, because the header comes first, so it marks
        // a number that was reserved but never written.
        if (offset == 0)
            m_bFailed = true;
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
        Put(entry);
    }
    Put("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root " + std::to_string(root) + " 0 R");
    if (info != 0)
        Put(" /Info " + std::to_string(info) + " 0 R");
    Put(" >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    Flush();
    return !m_bFailed;
}

void CPdfWriter::Put(std::string_view text)
{
    m_buffer.append(text);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CPdfWriter::Flush()
{
    // After a failure nothing more is written, but m_nFlushed still grows, so later offsets stay
    // consistent.
    if (!m_bFailed && !m_out.Write(m_buffer.data(), m_buffer.size()))
        m_bFailed = true;
    m_nFlushed += m_buffer.size();
    m_buffer.clear();
}
