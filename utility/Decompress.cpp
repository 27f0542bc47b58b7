/*
 * Loads zlib and bzip2 at run time and decompresses whole blocks with them. A process-wide
 * Libraries object, reached through Libs() and guarded by its mutex, holds a Zlib wrapper
 * (library, entry points, one shared inflate stream) and a Bzip2 wrapper (library and its one-call
 * entry point); the free Decompress locks for every call and uses those. CDecompressor locks only
 * to load a library, then keeps its own zlib stream and bzip2 entry point. A failed load is tried
 * again on the next call, and renaming a library unloads it first.
 */
#include "utility/Decompress.h"

#include <bzlib.h>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <memory>

// zlib.h and bzlib.h are used for their types and constants only; the entry
// points come from dlsym, so the program links against neither library.

int g_nCompressDecompressRC = 0;

namespace {

using InflateInitFn = int (*)(z_streamp, const char*, int);
using InflateFn = int (*)(z_streamp, int);
using InflateResetFn = int (*)(z_streamp);
using InflateEndFn = int (*)(z_streamp);
using BuffToBuffDecompressFn = int (*)(char*, unsigned int*, char*, unsigned int, int, int);

// Owns one dlopen handle: Open closes any earlier handle first, the destructor closes it, and
// copying is deleted so that no handle is closed twice.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary() { Close(); }
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    [[nodiscard]] bool Open(const std::string& name)
    {
        Close();
        // RTLD_NOW resolves every symbol at open, so a library with unresolved symbols fails here
        // rather than at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
        m_handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        return m_handle != nullptr;
    }
    void Close()
    {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
        m_handle = nullptr;
    }
    template <typename Fn>
    [[nodiscard]] Fn Symbol(const char* name) const
    {
        // A name the library lacks gives nullptr, which every caller in this file checks.
        return reinterpret_cast<Fn>(::dlsym(m_handle, name));
    }
    [[nodiscard]] bool IsOpen() const { return m_handle != nullptr; }

    // The file the loader really opened, symbolic links resolved
    // ("/usr/lib/x86_64-linux-gnu/libz.so.1.2.13"); empty when not open.
    [[nodiscard]] std::string File() const
    {
        link_map* map = nullptr;
        // dlinfo's link map gives the path the loader used for this handle; realpath then resolves
        // links, and its failure falls back to that path.
        if (m_handle == nullptr || ::dlinfo(m_handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
            map->l_name == nullptr)
            return std::string();
        char resolved[PATH_MAX];
        return ::realpath(map->l_name, resolved) != nullptr ? std::string(resolved) : std::string(map->l_name);
    }

    // The text of a library's "const char* fn(void)" version entry point.
    [[nodiscard]] std::string VersionText(const char* entry) const
    {
        if (m_handle == nullptr)
            return std::string();
        const auto version = Symbol<const char* (*)()>(entry);
        const char* text = version != nullptr ? version() : nullptr;
        return text != nullptr ? std::string(text) : std::string();
    }

private:
    void* m_handle = nullptr;
};

// Named apart from zlib's own, some of which are macros.
struct ZlibEntryPoints {
    InflateInitFn init = nullptr;
    InflateFn run = nullptr;
    InflateResetFn reset = nullptr;
    InflateEndFn end = nullptr;
};

// One inflate stream kept for as long as its owner lives, reset for every
// block, so that a block costs no allocation of zlib's window.
class ZlibStream {
public:
    ZlibStream() = default;
    ~ZlibStream() { End(); }
    ZlibStream(const ZlibStream&) = delete;
    ZlibStream& operator=(const ZlibStream&) = delete;

    [[nodiscard]] bool IsReady() const { return m_ready; }
    // Sets the stream up with the library's entry points; gives zlib's code.
    int Begin(const ZlibEntryPoints& entry)
    {
        // End first, so that a second Begin releases the earlier stream's memory before the struct
        // is overwritten.
        End();
        m_entry = entry;
        // zlib needs zalloc, zfree and opaque set before init; zeroing them selects its default
        // allocator.
        m_stream = z_stream{};
        // inflateInit_ is what zlib's inflateInit macro expands to; the version and struct size
        // let the library refuse a mismatched header.
        const int rc = m_entry.init(&m_stream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream)));
        m_ready = rc == Z_OK;
        return rc;
    }
    void End()
    {
        if (m_ready)
            m_entry.end(&m_stream);
        m_ready = false;
    }

    [[nodiscard]] bool Inflate(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src, std::uint32_t srcLen,
                               int& rc)
    {
        // Reset keeps the allocated window but clears the previous block's state and totals, so
        // total_out below counts this block only.
        rc = m_entry.reset(&m_stream);
        if (rc != Z_OK)
            return false;
        // zlib refuses a null output pointer even with no room behind it.
        Bytef noRoom = 0;
        m_stream.next_in = const_cast<Bytef*>(src);
        m_stream.avail_in = srcLen;
        m_stream.next_out = dst != nullptr ? dst : &noRoom;
        // With no buffer the capacity is 0, so any output stops inflate short of the stream end,
        // which counts as failure.
        m_stream.avail_out = dst != nullptr ? *dstLen : 0;
        // Z_FINISH with the whole block at hand: anything short of the end
        // of the stream (no room left, input cut short, bad data) is a failure.
        rc = m_entry.run(&m_stream, Z_FINISH);
        if (rc != Z_STREAM_END)
            return false;
        *dstLen = static_cast<std::uint32_t>(m_stream.total_out);
        return true;
    }

private:
    ZlibEntryPoints m_entry;
    z_stream m_stream{};
    bool m_ready = false;
};

// The zlib library and the stream Decompress shares under the lock.
class Zlib {
public:
    ~Zlib() { Unload(); }

    [[nodiscard]] bool Load()
    {
        if (m_shared.IsReady())
            return true;
        if (!m_library.Open(m_name))
            return false;
        m_entry.init = m_library.Symbol<InflateInitFn>("inflateInit_");
        m_entry.run = m_library.Symbol<InflateFn>("inflate");
        m_entry.reset = m_library.Symbol<InflateResetFn>("inflateReset");
        m_entry.end = m_library.Symbol<InflateEndFn>("inflateEnd");
        // All four are needed; without one the library is closed again and Load fails, to be tried
        // again on the next call.
        if (m_entry.init == nullptr || m_entry.run == nullptr || m_entry.reset == nullptr || m_entry.end == nullptr) {
            m_library.Close();
            return false;
        }
        // The init code is left in g_nCompressDecompressRC, where the reason for a failed setup
        // can be read.
        g_nCompressDecompressRC = m_shared.Begin(m_entry);
        if (!m_shared.IsReady()) {
            m_library.Close();
            return false;
        }
        return true;
    }

    void Unload()
    {
        // The stream is ended before the library closes, because inflateEnd is code inside that
        // library.
        m_shared.End();
        m_library.Close();
    }

    void SetName(const std::string& name)
    {
        // Unloading first makes the next Load open the new name instead of keeping the old
        // library.
        Unload();
        m_name = name;
    }
    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] const SharedLibrary& Library() const { return m_library; }
    [[nodiscard]] const ZlibEntryPoints& EntryPoints() const { return m_entry; }

    [[nodiscard]] bool Inflate(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src, std::uint32_t srcLen)
    {
        return m_shared.Inflate(dst, dstLen, src, srcLen, g_nCompressDecompressRC);
    }

private:
    std::string m_name = "libz.so.1";
    SharedLibrary m_library;
    ZlibEntryPoints m_entry;
    ZlibStream m_shared;
};

// bzip2's one-call decompression keeps no state between calls.
int Bzip2Decompress(BuffToBuffDecompressFn decompress, std::uint8_t* dst, std::uint32_t* dstLen,
                    const std::uint8_t* src, std::uint32_t srcLen)
{
    // With no buffer a dummy pointer and capacity 0 are passed, so any output makes the call fail.
    char noRoom = 0;
    unsigned int produced = dst != nullptr ? *dstLen : 0;
    // The last two arguments are bzip2's small = 0 and verbosity = 0: the faster, more
    // memory-hungry algorithm and no diagnostics.
    const int rc = decompress(dst != nullptr ? reinterpret_cast<char*>(dst) : &noRoom, &produced,
                              const_cast<char*>(reinterpret_cast<const char*>(src)), srcLen, 0, 0);
    // *dstLen changes only on success; on failure it keeps the caller's capacity.
    if (rc == BZ_OK)
        *dstLen = produced;
    return rc;
}

// Holds the bzip2 library and its single entry point; a non-null m_decompress marks it loaded.
class Bzip2 {
public:
    [[nodiscard]] bool Load()
    {
        if (m_decompress != nullptr)
            return true;
        if (!m_library.Open(m_name))
            return false;
        m_decompress = m_library.Symbol<BuffToBuffDecompressFn>("BZ2_bzBuffToBuffDecompress");
        // A library without the entry point is closed at once, so Load tries it again next time.
        if (m_decompress == nullptr)
            m_library.Close();
        return m_decompress != nullptr;
    }

    void SetName(const std::string& name)
    {
        m_decompress = nullptr;
        m_library.Close();
        m_name = name;
    }
    [[nodiscard]] const std::string& Name() const { return m_name; }
    [[nodiscard]] const SharedLibrary& Library() const { return m_library; }

    [[nodiscard]] BuffToBuffDecompressFn EntryPoint() const { return m_decompress; }

    [[nodiscard]] bool Decompress(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src, std::uint32_t srcLen)
    {
        g_nCompressDecompressRC = Bzip2Decompress(m_decompress, dst, dstLen, src, srcLen);
        return g_nCompressDecompressRC == BZ_OK;
    }

private:
    std::string m_name = "libbz2.so.1.0";
    SharedLibrary m_library;
    BuffToBuffDecompressFn m_decompress = nullptr;
};

// One process-wide set, created on the first call to Libs(); mutex guards loading, unloading and
// calls on the shared zlib stream.
struct Libraries {
    std::mutex mutex;
    Zlib zlib;
    Bzip2 bzip2;
};

Libraries& Libs()
{
    // Function-local static: built once, thread-safely, on first use, and destroyed at exit, where
    // the Zlib and SharedLibrary destructors close both libraries.
    static Libraries libraries;
    return libraries;
}

}  // namespace

bool Load_ZLIB_DLL()
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    return libs.zlib.Load();
}

bool Load_BZIP2_DLL()
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    return libs.bzip2.Load();
}

const std::string& ZlibLibraryName() { return Libs().zlib.Name(); }

std::string Get_ZLIB_DLL_Version()
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    return libs.zlib.Library().VersionText("zlibVersion");
}

std::string Get_BZIP2_DLL_Version()
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    return libs.bzip2.Library().VersionText("BZ2_bzlibVersion");
}

std::string LoadedZlibFile()
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    return libs.zlib.Library().File();
}

std::string LoadedBzip2File()
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    return libs.bzip2.Library().File();
}

const std::string& Bzip2LibraryName() { return Libs().bzip2.Name(); }

void SetZlibLibraryName(const std::string& name)
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    libs.zlib.SetName(name);
}

void SetBzip2LibraryName(const std::string& name)
{
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    libs.bzip2.SetName(name);
}

bool Decompress(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src, std::uint32_t srcLen, int method)
{
    // A null dstLen, or a null src with bytes claimed, fails before any library is touched; dst
    // may be null.
    if (dstLen == nullptr || (src == nullptr && srcLen != 0))
        return false;
    auto& libs = Libs();
    std::lock_guard lock(libs.mutex);
    switch (method) {
    // Load runs under the same lock as the inflate, so a first call both loads the library and
    // decompresses.
    case kDecompressZlib: return libs.zlib.Load() && libs.zlib.Inflate(dst, dstLen, src, srcLen);
    case kDecompressBzip2: return libs.bzip2.Load() && libs.bzip2.Decompress(dst, dstLen, src, srcLen);
    default: return false;
    }
}

// Per-object state: a zlib stream of its own and a copy of the bzip2 entry point, each filled on
// first use.
struct CDecompressor::Impl {
    ZlibStream zlib;
    BuffToBuffDecompressFn bzip2 = nullptr;
};

CDecompressor::CDecompressor() : m_impl(std::make_unique<Impl>()) {}

CDecompressor::~CDecompressor() = default;

bool CDecompressor::Decompress(std::uint8_t* dst, std::uint32_t* dstLen, const std::uint8_t* src, std::uint32_t srcLen,
                               int method)
{
    if (dstLen == nullptr || (src == nullptr && srcLen != 0))
        return false;
    Impl& impl = *m_impl;
    switch (method) {
    case kDecompressZlib:
        // Only the first zlib call, or one after a failed setup, takes the lock.
        if (!impl.zlib.IsReady()) {
            // The lock only guards the loading; the stream is this object's own.
            auto& libs = Libs();
            std::lock_guard lock(libs.mutex);
            if (!libs.zlib.Load())
                return false;
            // Begin copies the shared entry points into this stream, so later calls need neither
            // the lock nor the Zlib object.
            m_nLastCode = impl.zlib.Begin(libs.zlib.EntryPoints());
            if (!impl.zlib.IsReady())
                return false;
        }
        // The code goes to m_nLastCode, not the global, so threads do not share a return code.
        return impl.zlib.Inflate(dst, dstLen, src, srcLen, m_nLastCode);
    case kDecompressBzip2:
        if (impl.bzip2 == nullptr) {
            auto& libs = Libs();
            std::lock_guard lock(libs.mutex);
            if (!libs.bzip2.Load())
                return false;
            impl.bzip2 = libs.bzip2.EntryPoint();
        }
        m_nLastCode = Bzip2Decompress(impl.bzip2, dst, dstLen, src, srcLen);
        return m_nLastCode == BZ_OK;
    default: return false;
    }
}
