/*
 * Turns description text into a TapePlan. SplitStatements breaks the text into statements of
 * words, and ParseDescription applies the settings to a fresh plan and hands each statement to
 * RunStatement. RunStatement picks the plan call by the first word and reads the trailing words
 * through ParseOptions, while ParseSize, ParseU32 and ParseHexBytes convert number and byte words.
 * Every error is a std::invalid_argument, which ParseDescription rewraps with the statement's
 * number and verb. Label compression is plan state that RunStatement sets before a label call and
 * puts back to Compression::Default after each statement.
 */
#include "tests/builder/DescriptionParser.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace tapebuild {

namespace {

using Words = std::vector<std::string>;

// Splits the text into statements of words; quotes keep blanks and ';'.
std::vector<Words> SplitStatements(std::string_view text)
{
    // Starts with one empty statement so the first words have somewhere to go; statements left
    // empty by ";;", blank lines or comment-only lines are dropped at the end.
    std::vector<Words> statements(1);
    std::string word;
    bool inWord = false;
    bool quoted = false;
    // Pushes the word only when one was started, so runs of blanks make no empty words, while the
    // inWord set by a quote lets "" give an empty word.
    auto endWord = [&] {
        if (inWord)
            statements.back().push_back(word);
        word.clear();
        inWord = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes every character joins the word, including blanks, ';', '#' and newlines,
        // and the quote itself is dropped, so ab"c d" becomes the single word abc d.
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == '#') {
            // Stops just before the newline so the next pass still sees it and ends the statement.
            while (i + 1 < text.size() && text[i + 1] != '\n')
                ++i;
        } else if (c == ';' || c == '\n') {
            endWord();
            statements.emplace_back();
        } else if (c == ' ' || c == '\t' || c == '\r') {
            endWord();
        } else {
            word += c;
            inWord = true;
        }
    }
    // An open quote here means the rest of the text was swallowed into one word, so it is refused
    // instead.
    if (quoted)
        throw std::invalid_argument("a quoted word has no closing quote");
    // Flushes a last word that had no blank or newline after it.
    endWord();
    std::vector<Words> result;
    for (auto& statement : statements)
        if (!statement.empty())
            result.push_back(std::move(statement));
    return result;
}

std::optional<Fill> ParseFill(const std::string& word)
{
    if (word == "text")
        return Fill::Text;
    if (word == "pattern")
        return Fill::Pattern;
    if (word == "zeros")
        return Fill::Zeros;
    if (word == "random")
        return Fill::Random;
    if (word == "hole")
        return Fill::Hole;
    return std::nullopt;
}

std::optional<Compression> ParseStoring(const std::string& word)
{
    if (word == "stored")
        return Compression::None;
    if (word == "zlib")
        return Compression::HetZlib;
    if (word == "bzip2")
        return Compression::HetBzip2;
    if (word == "bt-zlib")
        return Compression::BtZlib;
    if (word == "bt-hw")
        return Compression::BtHw;
    return std::nullopt;
}

// Goes through ParseSize so suffixes work, then refuses anything above 32 bits: "4G" is 4294967296
// and throws, while "4095M" passes.
std::uint32_t ParseU32(const std::string& word)
{
    const std::uint64_t value = ParseSize(word);
    if (value > UINT32_MAX)
        throw std::invalid_argument("number too big: " + word);
    return static_cast<std::uint32_t>(value);
}

// Options after the fixed words of a statement.
struct Options {
    BlockOptions block;
    DataSetInfo info;
    std::optional<std::uint32_t> count;
};

// Reads option words from index from on; isLabel selects which set is accepted, and storing words
// are valid in both. Value-taking options consume the following word, so "job stored" sets the job
// name to stored rather than choosing a compression. A repeated option overwrites the earlier one.
Options ParseOptions(const Words& words, std::size_t from, bool isLabel)
{
    Options options;
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Advances i past the value, so the loop's own ++i then moves on to the next option word.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= words.size())
                throw std::invalid_argument("'" + word + "' needs a value");
            return words[++i];
        };
        if (auto storing = ParseStoring(word)) {
            options.block.compression = *storing;
        } else if (word == "chunk" && !isLabel) {
            const std::uint64_t size = ParseSize(value());
            // Zero and anything above kMaxChunkData are refused; "chunk 30000" stores 30000.
            if (size == 0 || size > kMaxChunkData)
                throw std::invalid_argument("chunk size must be 1..65535");
            options.block.maxChunk = static_cast<std::size_t>(size);
        } else if (word == "spare" && !isLabel) {
            options.block.spareFlag = true;
        } else if (word == "oddprev" && !isLabel) {
            options.block.oddPrevLen = true;
        } else if (word == "job" && isLabel) {
            options.info.jobName = value();
        } else if (word == "step" && isLabel) {
            options.info.stepName = value();
        } else if (word == "recfm" && isLabel) {
            const std::string& recfm = value();
            if (recfm.size() != 1)
                throw std::invalid_argument("recfm is one letter");
            options.info.recordFormat = recfm[0];
        } else if (word == "blksize" && isLabel) {
            options.info.blockLength = ParseU32(value());
        } else if (word == "lrecl" && isLabel) {
            options.info.recordLength = ParseU32(value());
        } else if (word == "count" && isLabel) {
            options.count = ParseU32(value());
        } else {
            throw std::invalid_argument("unknown option '" + word + "'");
        }
    }
    return options;
}

// Checks only the minimum word count; extra words are left to ParseOptions to accept or refuse.
void Need(const Words& words, std::size_t count, const char* usage)
{
    if (words.size() < count)
        throw std::invalid_argument(std::string("usage: ") + usage);
}

void RunStatement(TapePlan& plan, const Words& words)
{
    const std::string& verb = words[0];
    if (verb == "tm" || verb == "tapemark") {
        // COUNT is parsed before the word-count check, so "tm x 3" reports the bad number rather
        // than the usage.
        plan.TapeMark(words.size() > 1 ? ParseSize(words[1]) : 1);
        if (words.size() > 2)
            throw std::invalid_argument("usage: tm [COUNT]");
    } else if (verb == "block" || verb == "blocks") {
        Need(words, 3, verb == "block" ? "block SIZE FILL [OPTIONS]" : "blocks COUNTxSIZE FILL [OPTIONS]");
        std::uint64_t count = 1;
        std::string sizeWord = words[1];
        // "10x800" splits at the first 'x' into count 10 and size 800; each half takes suffixes,
        // so "3x1k" is three 1024-byte blocks.
        if (verb == "blocks") {
            const auto x = sizeWord.find('x');
            if (x == std::string::npos)
                throw std::invalid_argument("usage: blocks COUNTxSIZE FILL [OPTIONS]");
            count = ParseSize(sizeWord.substr(0, x));
            sizeWord = sizeWord.substr(x + 1);
        }
        const std::uint64_t size = ParseSize(sizeWord);
        if (size == 0)
            throw std::invalid_argument("a block needs at least one byte");
        const auto fill = ParseFill(words[2]);
        if (!fill)
            throw std::invalid_argument("unknown fill '" + words[2] + "' (text, pattern, zeros, random, hole)");
        plan.Blocks(count, static_cast<std::size_t>(size), *fill, ParseOptions(words, 3, false).block);
    } else if (verb == "text") {
        Need(words, 2, "text \"TEXT\" [OPTIONS]");
        plan.TextBlock(words[1], ParseOptions(words, 2, false).block);
    } else if (verb == "hex") {
        Need(words, 2, "hex HEXBYTES [OPTIONS]");
        plan.BytesBlock(ParseHexBytes(words[1]), ParseOptions(words, 2, false).block);
    } else if (verb == "vol1") {
        Need(words, 2, "vol1 SERIAL [OWNER]");
        // A third word is the owner unless it is a storing word, so "vol1 V zlib" has no owner and
        // a zlib label, while any other third word becomes the owner and options start after it.
        const bool hasOwner = words.size() > 2 && !ParseStoring(words[2]);
        const Options options = ParseOptions(words, hasOwner ? 3 : 2, true);
        // Set before the label call and reset at the end of RunStatement, so the storing option
        // reaches only this statement's labels.
        plan.LabelCompression(options.block.compression);
        plan.Vol1(words[1], hasOwner ? words[2] : "");
    } else if (verb == "hdr" || verb == "eof" || verb == "eov") {
        Need(words, 2, "hdr|eof|eov NAME [OPTIONS]");
        const Options options = ParseOptions(words, 2, true);
        plan.LabelCompression(options.block.compression);
        if (verb == "hdr") {
            if (options.count)
                throw std::invalid_argument("hdr labels have no block count");
            plan.Hdr(words[1], options.info);
        } else if (verb == "eof") {
            plan.Eof(words[1], options.count, options.info);
        } else {
            plan.Eov(words[1], options.count, options.info);
        }
    } else if (verb == "label") {
        Need(words, 2, "label TEXT");
        std::string text;
        // Joins the remaining words with single blanks, so label UHL1   X gives "UHL1 X"; quoting
        // the text keeps other spacing.
        for (std::size_t i = 1; i < words.size(); ++i)
            text += (i > 1 ? " " : "") + words[i];
        // A label statement takes no options, so its record always uses the default compression.
        plan.LabelCompression(Compression::Default);
        plan.Label(text);
    } else {
        throw std::invalid_argument("unknown statement '" + verb + "'");
    }
    // Puts label compression back after every statement so a storing option never carries over to
    // later labels.
    plan.LabelCompression(Compression::Default);
}

}  // namespace

// Parses a decimal number with an optional one-letter suffix, k or K for 1024, M for 1<<20, G for
// 1<<30. Any other trailing text, a leading sign or blank, or an empty word throws; from_chars for
// an unsigned type refuses "-1" and reports a value past 64 bits as an error instead of wrapping.
std::uint64_t ParseSize(std::string_view word)
{
    std::uint64_t value = 0;
    const char* end = word.data() + word.size();
    const auto [rest, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || rest == word.data())
        throw std::invalid_argument("not a number: '" + std::string(word) + "'");
    std::uint64_t unit = 1;
    if (rest != end) {
        if (rest + 1 != end)
            throw std::invalid_argument("not a number: '" + std::string(word) + "'");
        switch (*rest) {
        case 'k':
        case 'K': unit = 1ull << 10; break;
        case 'M': unit = 1ull << 20; break;
        case 'G': unit = 1ull << 30; break;
        default: throw std::invalid_argument("not a number: '" + std::string(word) + "'");
        }
    }
    // Checked before multiplying so the product cannot wrap: UINT64_MAX / 2^30 is 17179869183, so
    // "17179869184G" throws.
    if (value > UINT64_MAX / unit)
        throw std::invalid_argument("number too big: '" + std::string(word) + "'");
    return value * unit;
}

// Collects hex digits two at a time, high digit first; blanks and tabs are skipped even between
// the two digits of a pair, so "00 0a FF" and "000 aFF" both give 00 0A FF.
std::vector<std::uint8_t> ParseHexBytes(std::string_view hex)
{
    std::vector<std::uint8_t> bytes;
    // Holds the pending first digit of a pair, -1 meaning none; a digit still held at the end
    // means the count was odd.
    int high = -1;
    for (const char c : hex) {
        if (c == ' ' || c == '\t')
            continue;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw std::invalid_argument("not a hex digit: '" + std::string(1, c) + "'");
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits in '" + std::string(hex) + "'");
    return bytes;
}

TapePlan ParseDescription(std::string_view text, const DescriptionSettings& settings)
{
    // The settings are applied before any statement runs, so every block and label is built under
    // the chosen charset, chunk limit and zlib level.
    TapePlan plan(settings.format);
    plan.Ascii(settings.charset == Charset::Ascii).MaxChunk(settings.maxChunk).ZlibLevel(settings.zlibLevel);
    const std::vector<Words> statements = SplitStatements(text);
    for (std::size_t n = 0; n < statements.size(); ++n) {
        try {
            RunStatement(plan, statements[n]);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("statement " + std::to_string(n + 1) + " (" + statements[n][0] +
                                        "): " + e.what());
        }
    }
    return plan;
}

}  // namespace tapebuild
