/*
 * Reads the arguments that follow "--find", turns the typed text into a block matcher and prints
 * every match on the tape. ParseFindArguments fills a CFindCommand. PrepareFindMatcher converts
 * its text to Windows-1252, checks it, and points the matcher at either the caller's byte pattern
 * or a text matcher it allocates. WriteFindMatches then searches repeatedly, restarting one byte
 * past each hit. The caller owns pattern and text, and both must outlive the matcher pointer.
 */
#include "browser/HeadlessFind.h"

#include <cinttypes>
#include <memory>

#include "tape/report/BlockListing.h"
#include "tape/find/FindText.h"
#include "tape/find/TapeSearch.h"
#include "utility/CodePage.h"
#include "utility/Utf8ToAnsi.h"

std::string ParseFindArguments(const std::vector<std::string>& args, CFindCommand& command)
{
    std::size_t k = 0;
    for (; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // A lone "--" ends the options, so the argument after it is TEXT even when TEXT itself
        // starts with "--".
        if (arg == "--") {
            ++k;
            break;
        }
        // The first argument without a leading "--" is TEXT, and option parsing stops there.
        if (arg.rfind("--", 0) != 0)
            break;
        if (arg == "--hex") {
            command.hex = true;
        } else if (arg == "--ignore-case") {
            command.ignoreCase = true;
        } else if (arg == "--word") {
            command.wholeWord = true;
        } else if (arg == "--ebcdic") {
            // The increment consumes the code page value; reaching the end means the value is
            // missing.
            if (++k == args.size())
                return "--find: --ebcdic needs a code page (37, 500, 1047 or 924)";
            const std::string& cp = args[k];
            if (cp == "37" || cp == "500" || cp == "1047" || cp == "924")
                command.ebcdicCodePage = std::stoi(cp);
            else
                return "--find: --ebcdic: code page must be 37, 500, 1047 or 924, not \"" + cp + "\"";
        } else {
            return "--find: unknown option \"" + arg + "\"";
        }
    }
    // Exactly TEXT and IMAGE must remain. For example, {"--hex", "41", "t.img"} stops with k = 1,
    // leaving 3 - 1 = 2. k never passes args.size(), so the subtraction cannot wrap.
    if (args.size() - k != 2)
        return args.size() - k < 2 ? "--find: missing argument" : "--find: too many arguments";
    command.text = args[k];
    command.image = args[k + 1];
    return {};
}

std::string PrepareFindMatcher(const CFindCommand& command, CBytePattern& pattern,
                               std::unique_ptr<CTextMatcher>& text, const CBlockMatcher*& matcher)
{
    std::size_t badAt = 0;
    // badAt is 0-based, so the message adds 1 to name the byte as a user counts it.
    const std::optional<std::string> ansi = Utf8ToAnsi(command.text, &badAt);
    if (!ansi) {
        return "--find: TEXT has a character that Windows-1252 cannot hold, at byte " + std::to_string(badAt + 1) +
               " of \"" + command.text + "\"";
    }
    std::string findText = *ansi;
    const std::string refused = ValidateFindText(findText, command.hex, command.wholeWord);
    if (!refused.empty())
        return "--find: " + refused;

    const CTextCodePages pages{command.ebcdicCodePage != 0, command.ebcdicCodePage, kCodePageAnsi};
    const bool matchCase = !command.ignoreCase;
    // When the flags allow a plain byte comparison, the caller's pattern is filled. Otherwise a
    // CTextMatcher is allocated into text. Either way, matcher points into storage the caller
    // owns.
    if (UsesByteMatcher(command.hex, matchCase, command.wholeWord)) {
        pattern.Set(PreparePatternBytes(findText, command.hex, pages));
        matcher = &pattern;
    } else {
        text = std::make_unique<CTextMatcher>(findText, matchCase, command.wholeWord, pages);
        matcher = text.get();
    }
    return {};
}

int WriteFindMatches(std::FILE* out, COrdavisDoc& doc, const CBlockListing& listing, const CBlockMatcher& matcher,
                     const CSearchPoll& poll)
{
    const CLocale& locale = ProgramLocale();
    CTapeSearch search(doc, listing);
    CSearchHit hit;
    std::int32_t row = 0;
    std::int64_t pos = 0;
    bool found = false;
    std::string line;
    // Each Find Next starts one byte after the start of the last match.
    for (;;) {
        // The search covers the whole tape, starting at row and pos. The first pass starts at row
        // 0, byte 0.
        const ESearchEnd end = search.Search(matcher, row, pos, true, EFindScope::Tape, hit, poll);
        if (end == ESearchEnd::Cancelled)
            return kFindExitTrouble;
        if (end == ESearchEnd::NotFound)
            break;
        found = true;
        line = std::to_string(hit.row);
        line += '\t';
        line += std::to_string(hit.offset);
        line += '\t';
        line += listing.ColumnText(hit.row, CBlockListing::colFile, locale);
        line += '\t';
        line += listing.ColumnText(hit.row, CBlockListing::colBlock, locale);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        // Restarting at the hit's offset + 1 in the same row also reports overlapping matches. For
        // example, "AA" in "AAA" is found at offsets 0 and 1.
        row = hit.row;
        pos = hit.offset + 1;
    }
    return found ? kFindExitFound : kFindExitNotFound;
}
