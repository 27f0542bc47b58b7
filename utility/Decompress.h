#pragma once
// zlib and bzip2, opened at run time by library name, so that a machine
// without them still runs and says which library it could not find.

#include <cstdint>
#include <memory>
#include <string>

inline constexpr int kDecompressZlib = 1;
inline constexpr int kDecompressBzip2 = 2;

// True when the library is loaded with every entry point Decompress needs.
// May be called any number of times; each call gives the current state and
// tries again to load a library that was missing.
[[nodiscard]] bool Load_ZLIB_DLL();
[[nodiscard]] bool Load_BZIP2_DLL();

// The library file names tried ("libz.so.1", "libbz2.so.1.0"), which the
// messages name. Tests point them at missing names; a change of name drops the
// library loaded before.
[[nodiscard]] const std::string& ZlibLibraryName();
[[nodiscard]] const std::string& Bzip2LibraryName();
void SetZlibLibraryName(const std::string& name);
void SetBzip2LibraryName(const std::string& name);

// The library's own version text (zlibVersion, BZ2_bzlibVersion), empty
// while the library is not loaded.
[[nodiscard]] std::string Get_ZLIB_DLL_Version();
[[nodiscard]] std::string Get_BZIP2_DLL_Version();
// The file the library was really loaded from, links resolved; empty while
// it is not loaded.
[[nodiscard]] std::string LoadedZlibFile();
[[nodiscard]] std::string LoadedBzip2File();

// Decompresses a whole zlib stream (RFC 1950, as compress2 writes it) or a
// whole bzip2 stream into dst. *dstLen is the capacity on entry and the bytes
// produced on success. False on any failure; never writes past the capacity.
[[nodiscard]] bool Decompress(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src, std::uint32_t srcLen,
                              int method);

// A decompressor of one thread's own: its own zlib stream and no lock while
// it works, so that several threads can inflate blocks at once, each with
// its own object. Uses the libraries Decompress loads; the library name
// setters must not run while one exists.
class CDecompressor {
public:
    CDecompressor();
    ~CDecompressor();
    CDecompressor(const CDecompressor&) = delete;
    CDecompressor& operator=(const CDecompressor&) = delete;

    // As Decompress.
    [[nodiscard]] bool Decompress(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src,
                                  std::uint32_t srcLen, int method);
    // The return code of this object's last zlib or bzip2 call.
    [[nodiscard]] int LastCode() const { return m_nLastCode; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_nLastCode = 0;
};

// The return code of the last zlib or bzip2 call of Decompress.
extern int g_nCompressDecompressRC;
