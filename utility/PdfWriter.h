#pragma once
// A PDF file written front to back: numbered objects, streams compressed with
// zlib, the cross-reference table and the trailer. It knows nothing of pages
// or fonts; its callers say what the objects hold. Output is buffered and
// goes to an output file, so a failed or abandoned write leaves nothing in
// the target's place.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class OutputFile;
}
struct z_stream_s;

// PDF number syntax: at most four decimals, no exponent, no trailing zeros.
void AppendPdfNumber(std::string& out, double value);
// A literal string "(...)" of bytes: \ ( ) escaped, and every byte outside
// the printable ASCII range as an octal escape, so no reader can take a line
// end or a byte of another encoding for anything but its code.
void AppendPdfString(std::string& out, std::string_view bytes);

// The zlib level streams are deflated at. Level 1 makes the page streams of
// a printed block less than half their size (6 MiB against 14 MiB for a
// block of 2 MiB) and takes most of the time of writing them (0.30 s
// against 0.11 s stored; bench/print); higher levels take longer for little.
inline constexpr int kPdfDeflateLevel = 1;

class CPdfWriter {
public:
    // Writes the file header to out; streams are deflated at deflateLevel
    // (0: stored as they are, still framed as zlib streams).
    explicit CPdfWriter(platform::OutputFile& out, int deflateLevel = kPdfDeflateLevel);
    ~CPdfWriter();
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    // A new object number, for an object written now or later.
    [[nodiscard]] int Reserve();
    // Object number with body as its whole content ("<< ... >>", "[ ... ]").
    void Object(int number, std::string_view body);
    // Object number as a stream: dictionary entries (without "<<" and
    // ">>"), then data, deflated when compress is true.
    void Stream(int number, std::string_view entries, std::string_view data, bool compress);

    // The cross-reference table and the trailer naming root (and info when
    // not 0); then everything buffered is written. False when any write
    // failed or a reserved object was never written (the output file has
    // the reason).
    [[nodiscard]] bool Finish(int root, int info = 0);

private:
    void BeginObject(int number);
    void Put(std::string_view text);
    void Flush();
    // data deflated into m_deflated; false when zlib fails.
    [[nodiscard]] bool Deflate(std::string_view data);

    platform::OutputFile& m_out;
    std::string m_buffer;
    std::uint64_t m_nFlushed = 0;          // bytes of the file already written
    std::vector<std::uint64_t> m_offsets;  // by object number - 1; 0 while not written
    // One deflate stream, reset for each PDF stream: setting one up takes
    // far longer than deflating a page.
    std::unique_ptr<z_stream_s> m_zlib;
    int m_nDeflateLevel;
    std::string m_deflated;
    bool m_bFailed = false;
};
