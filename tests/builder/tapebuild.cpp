// tapebuild: writes an emulated tape image from a short description, and can
// damage it on the way, so CMake rules, shell scripts and benchmarks can make
// the images they need.
//
//   tapebuild [OPTIONS] OUTPUT DESCRIPTION...
//   tapebuild [OPTIONS] --from FILE OUTPUT
//
// The description is a list of statements separated by ';' or line breaks
// (the words after OUTPUT are joined with blanks):
//
//   vol1 SERIAL [OWNER]              VOL1 label
//   hdr NAME [job J] [step S] [recfm F] [blksize N] [lrecl N]
//                                    HDR1 + HDR2 labels
//   eof NAME [count N]               EOF1 + EOF2 (count: data blocks since hdr)
//   eov NAME [count N]               EOV1 + EOV2
//   label TEXT                       any 80-byte record, e.g. label "UHL1 X"
//   tm [N]                           N tapemarks (default 1)
//   block SIZE FILL [OPTIONS]        one generated block
//   blocks COUNTxSIZE FILL [OPTIONS] COUNT equal blocks
//   text "TEXT" [OPTIONS]            a block holding the text
//   hex HEXBYTES [OPTIONS]           a block holding these bytes
//
//   FILL:    text | pattern | zeros | random | hole
//   OPTIONS: stored | zlib | bzip2 | bt-zlib | bt-hw | chunk N | spare | oddprev
//   '#' starts a comment; sizes take k, M, G suffixes.
//
// Examples:
//   tapebuild --stream --format het-bzip2 bomb.het 'blocks 20000x2M zeros'
//     (a 1 MB image of one 48-byte block that inflates to 2 MiB, 20,000 times)
//   tapebuild --format het-zlib sample.het 'vol1 VOL001; hdr PAYROLL.MASTER;
//     tm; blocks 10x800 text; tm; eof PAYROLL.MASTER; tm; block 140000 pattern;
//     tm; tm'
//
// Options:
//   --format aws|het-zlib|het-bzip2|bt-zlib|bt-hw|fkt|simh   (default aws)
//   --ascii              text and labels in ASCII instead of EBCDIC (cp037)
//   --max-chunk N        most data bytes per chunk (default 65535)
//   --zlib-level N       compress2 level, -1..9 (default -1)
//   --stream             write while generating, never holding the image in
//                        memory; hole blocks stay sparse; only the append
//                        damage options are allowed
//   --layout             print the chunk table after writing
// Damage, applied in the order given (chunk K and block B count from 0; a
// negative number counts from the end, -1 being the last):
//   --cut-at OFFSET                keep the first OFFSET bytes
//   --cut-in-header K[:KEPT]       cut inside chunk K's header (keep 3 bytes)
//   --cut-in-data K[:KEPT]         cut inside chunk K's data (keep half)
//   --append-zeros N               append N zero bytes
//   --append-bytes HEX             append these bytes
//   --invalidate K                 make chunk K's header invalid
//   --break-split-block B[:NTH]    invalidate chunk NTH (default 1) of block B
//   --corrupt-block B              make compressed block B undecodable
//   --bad-check K                  wrong FakeTape check field in chunk K
//   --set-header K:AT:HEX          overwrite header bytes of chunk K from AT
//
// Exit status: 0 written, 1 bad description or damage request, 2 bad usage or
// the file could not be written.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/builder/DescriptionParser.h"
#include "tests/builder/TapeBuilder.h"

namespace {

using namespace tapebuild;

constexpr const char* kHelp =
    "Usage: tapebuild [OPTIONS] OUTPUT DESCRIPTION...\n"
    "       tapebuild [OPTIONS] --from FILE OUTPUT\n"
    "Writes an emulated tape image described by a list of statements\n"
    "separated by ';' or line breaks ('#' starts a comment):\n"
    "\n"
    "  vol1 SERIAL [OWNER]              VOL1 label\n"
    "  hdr NAME [job J] [step S] [recfm F] [blksize N] [lrecl N]\n"
    "                                   HDR1 + HDR2 labels\n"
    "  eof NAME [count N]               EOF1 + EOF2 (count: data blocks since hdr)\n"
    "  eov NAME [count N]               EOV1 + EOV2\n"
    "  label TEXT                       any 80-byte record, e.g. label \"UHL1 X\"\n"
    "  tm [N]                           N tapemarks (default 1)\n"
    "  block SIZE FILL [OPTIONS]        one generated block\n"
    "  blocks COUNTxSIZE FILL [OPTIONS] COUNT equal blocks\n"
    "  text \"TEXT\" [OPTIONS]            a block holding the text\n"
    "  hex HEXBYTES [OPTIONS]           a block holding these bytes\n"
    "\n"
    "  FILL:    text (80-byte records) | pattern | zeros | random | hole\n"
    "  OPTIONS: stored | zlib | bzip2 | bt-zlib | bt-hw  (how the block is stored;\n"
    "           default: the format's own), chunk N (at most N bytes per chunk),\n"
    "           spare (set the ignored 0x10 flag), oddprev (previous-length fields\n"
    "           one more than the chunk before holds). Labels take the storing words.\n"
    "  Sizes and counts take k, M and G suffixes.\n"
    "\n"
    "Example:\n"
    "  tapebuild --format het-zlib t.het 'vol1 VOL001; hdr PAYROLL.MASTER; tm;\n"
    "    blocks 10x800 text; tm; eof PAYROLL.MASTER; tm; block 140000 pattern stored; tm; tm'\n"
    "\n"
    "Options:\n"
    "  --format aws|het-zlib|het-bzip2|bt-zlib|bt-hw|fkt|simh   (default aws)\n"
    "  --ascii             text and labels in ASCII instead of EBCDIC (cp037)\n"
    "  --max-chunk N       most data bytes per chunk (default 65535)\n"
    "  --zlib-level N      compress2 level, -1..9 (default -1)\n"
    "  --from FILE         read the description from FILE ('-': standard input)\n"
    "  --stream            write while generating (for huge images); hole blocks\n"
    "                      stay sparse; only --append-* damage is allowed\n"
    "  --layout            print the chunk table after writing\n"
    "Damage, applied in the order given (chunks and blocks count from 0;\n"
    "a negative number counts from the end, -1 is the last):\n"
    "  --cut-at OFFSET              keep the first OFFSET bytes\n"
    "  --cut-in-header K[:KEPT]     cut inside chunk K's header (keep 3 bytes)\n"
    "  --cut-in-data K[:KEPT]       cut inside chunk K's data (keep half)\n"
    "  --append-zeros N             append N zero bytes\n"
    "  --append-bytes HEX           append these bytes\n"
    "  --invalidate K               make chunk K's header invalid\n"
    "  --break-split-block B[:NTH]  invalidate chunk NTH (default 1) of block B\n"
    "  --corrupt-block B            make compressed block B undecodable\n"
    "  --bad-check K                wrong FakeTape check field in chunk K\n"
    "  --set-header K:AT:HEX        overwrite header bytes of chunk K from AT\n"
    "Exit status: 0 written, 1 bad description or damage, 2 bad usage or I/O error.\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> SplitColon(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ':'))
        parts.push_back(part);
    return parts;
}

long long ParseSigned(const std::string& word)
{
    if (!word.empty() && word[0] == '-')
        return -static_cast<long long>(ParseSize(word.substr(1)));
    return static_cast<long long>(ParseSize(word));
}

int Resolve(long long index, std::size_t count)
{
    const long long resolved = index < 0 ? static_cast<long long>(count) + index : index;
    if (resolved < 0 || resolved >= static_cast<long long>(count))
        throw std::out_of_range("index " + std::to_string(index) + " out of range (0.." +
                                std::to_string(count) + ")");
    return static_cast<int>(resolved);
}

using Damage = std::function<void(Image&)>;

// One damage option into an operation on the image.
Damage MakeDamage(const std::string& option, const std::string& arg)
{
    const std::vector<std::string> parts = SplitColon(arg);
    auto part = [&](std::size_t i) -> const std::string& {
        if (i >= parts.size())
            throw UsageError(option + " needs more values: " + arg);
        return parts[i];
    };
    auto optional = [&](std::size_t i, std::uint32_t fallback) {
        return i < parts.size() ? static_cast<std::uint32_t>(ParseSize(parts[i])) : fallback;
    };
    if (option == "--cut-at") {
        const std::uint64_t offset = ParseSize(arg);
        return [offset](Image& image) { image.CutAt(offset); };
    }
    if (option == "--append-zeros") {
        const std::uint64_t count = ParseSize(arg);
        return [count](Image& image) { image.AppendZeros(count); };
    }
    if (option == "--append-bytes") {
        const std::vector<std::uint8_t> bytes = ParseHexBytes(arg);
        return [bytes](Image& image) { image.AppendBytes(bytes); };
    }
    const long long index = ParseSigned(part(0));
    if (option == "--cut-in-header") {
        const std::uint32_t kept = optional(1, 3);
        return [=](Image& image) { image.CutInsideHeader(Resolve(index, image.chunks.size()), kept); };
    }
    if (option == "--cut-in-data") {
        const std::uint32_t kept = optional(1, UINT32_MAX);
        return [=](Image& image) { image.CutInsideData(Resolve(index, image.chunks.size()), kept); };
    }
    if (option == "--invalidate")
        return [=](Image& image) { image.InvalidateHeader(Resolve(index, image.chunks.size())); };
    if (option == "--break-split-block") {
        const int nth = static_cast<int>(optional(1, 1));
        return [=](Image& image) { image.BreakSplitBlock(Resolve(index, image.blocks.size()), nth); };
    }
    if (option == "--corrupt-block")
        return [=](Image& image) { image.CorruptCompressedData(Resolve(index, image.blocks.size())); };
    if (option == "--bad-check")
        return [=](Image& image) { image.BadCheckField(Resolve(index, image.chunks.size())); };
    if (option == "--set-header") {
        const std::size_t at = optional(1, 0);
        const std::vector<std::uint8_t> bytes = ParseHexBytes(part(2));
        return [=](Image& image) { image.SetHeaderBytes(Resolve(index, image.chunks.size()), at, bytes); };
    }
    throw UsageError("unknown option " + option);
}

const char* KindName(int kind)
{
    switch (kind) {
    case ckBlockBegin: return "begin";
    case ckBlockMiddle: return "middle";
    case ckBlockEnd: return "end";
    case ckWholeBlock: return "whole";
    case ckTapeMark: return "tapemark";
    default: return "invalid";
    }
}

void PrintLayout(const Image& image)
{
    std::printf("%-7s %-12s %-4s %-6s %-9s %-6s %-5s %s\n", "chunk", "offset", "hdr", "len", "kind", "block", "file",
                "flags");
    for (std::size_t i = 0; i < image.chunks.size(); ++i) {
        const ChunkLayout& c = image.chunks[i];
        std::printf("%-7zu %-12llu %-4u %-6u %-9s %-6d %-5d %02X %02X\n", i, static_cast<unsigned long long>(c.offset),
                    c.headerSize, c.dataLength, KindName(c.kind), c.block, c.file, c.flags1, c.flags2);
    }
    std::printf("size %zu\n", image.bytes.size());
}

std::string ReadAll(const std::string& path)
{
    if (path == "-") {
        std::stringstream text;
        text << std::cin.rdbuf();
        return text.str();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Run(int argc, char** argv)
{
    DescriptionSettings settings;
    std::vector<Damage> damage;
    bool stream = false;
    bool layout = false;
    bool onlyAppends = true;
    std::optional<std::string> from;
    std::vector<std::string> words;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--format") {
            const std::string name = value();
            const auto format = ParseFormat(name);
            if (!format)
                throw UsageError("unknown format " + name + " (aws, het-zlib, het-bzip2, bt-zlib, bt-hw, fkt, simh)");
            settings.format = *format;
        } else if (arg == "--ascii") {
            settings.charset = Charset::Ascii;
        } else if (arg == "--max-chunk") {
            const std::uint64_t size = ParseSize(value());
            if (size == 0 || size > kMaxChunkData)
                throw UsageError("--max-chunk must be 1..65535");
            settings.maxChunk = static_cast<std::size_t>(size);
        } else if (arg == "--zlib-level") {
            settings.zlibLevel = static_cast<int>(ParseSigned(value()));
        } else if (arg == "--from") {
            from = value();
        } else if (arg == "--stream") {
            stream = true;
        } else if (arg == "--layout") {
            layout = true;
        } else if (arg.rfind("--", 0) == 0) {
            damage.push_back(MakeDamage(arg, value()));
            if (arg != "--append-zeros" && arg != "--append-bytes")
                onlyAppends = false;
        } else {
            words.push_back(arg);
        }
    }
    if (words.empty())
        throw UsageError("no output file given (see --help)");
    const std::string output = words.front();
    std::string description;
    if (from) {
        if (words.size() > 1)
            throw UsageError("give the description either with --from or after OUTPUT, not both");
        description = ReadAll(*from);
    } else {
        for (std::size_t i = 1; i < words.size(); ++i)
            description += (i > 1 ? " " : "") + words[i];
    }
    if (description.find_first_not_of(" \t\r\n;") == std::string::npos)
        throw UsageError("empty description (see --help)");

    const TapePlan plan = ParseDescription(description, settings);
    if (stream) {
        if (!onlyAppends)
            throw UsageError("--stream allows only --append-zeros and --append-bytes");
        if (layout)
            throw UsageError("--stream has no chunk table to print");
        TapeWriter writer(output, plan.GetFormat(), plan.GetMaxChunk(), plan.GetZlibLevel());
        PlanWriter(writer, plan.GetCharset()).Write(plan);
        // Appends need the real bytes; replay them through a tiny image.
        Image tail;
        for (const Damage& apply : damage)
            apply(tail);
        writer.Finish();
        if (!tail.bytes.empty()) {
            std::ofstream out(output, std::ios::binary | std::ios::app);
            out.write(reinterpret_cast<const char*>(tail.bytes.data()), static_cast<std::streamsize>(tail.bytes.size()));
            if (!out)
                throw std::runtime_error("cannot write " + output);
        }
        return 0;
    }
    Image image = Build(plan);
    for (const Damage& apply : damage)
        apply(image);
    image.WriteTo(output);
    if (layout)
        PrintLayout(image);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tapebuild: %s\n", e.what());
        return 2;
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "tapebuild: %s\n", e.what());
        return 1;
    } catch (const std::out_of_range& e) {
        std::fprintf(stderr, "tapebuild: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tapebuild: %s\n", e.what());
        return 2;
    }
}
