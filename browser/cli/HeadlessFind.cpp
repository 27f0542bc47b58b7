/*
 * Builds and runs the --find command. BuildFindCommand copies the parsed options and operands into
 * the command and checks TEXT at once, so a bad TEXT is reported before the image is opened.
 * RunFindCommand builds the same matcher again from the stored CFindCommand, writes an optional
 * JSON header, and lets WriteFindMatches walk the whole tape with repeated searches, polling
 * Ctrl+C through CInterruptCancel. PrepareFindMatcher fills either a byte pattern or a text
 * matcher that the caller owns, and the returned pointer points into one of them, so both holders
 * must outlive the walk.
 */
#include "browser/cli/HeadlessFind.h"

#include <cinttypes>
#include <memory>

#include "browser/cli/CommandTable.h"
#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/InterruptCancel.h"
#include "tape/find/FindText.h"
#include "tape/find/TapeSearch.h"
#include "tape/report/BlockListing.h"
#include "tape/report/JsonReports.h"
#include "utility/CodePage.h"
#include "utility/Utf8ToAnsi.h"

std::string BuildFindCommand(const CParsedCommandLine& line, CHeadlessCommand& command)
{
    command.kind = CHeadlessCommand::EKind::Find;
    CFindCommand& find = command.find;
    find.hex = line.Has("--hex");
    find.ignoreCase = line.Has("--ignore-case");
    find.wholeWord = line.Has("--word");
    command.json = line.Has("--json");
    // The --ebcdic number is stored as given; PrepareFindMatcher reads 0 as no EBCDIC.
    find.ebcdicCodePage = line.Number("--ebcdic");
    find.text = line.operands[0];
    // operands[0] is TEXT and operands[1] is IMAGE, in the order of the usage line.
    find.image = command.image = line.operands[1];
    // The text is refused before the image is read.
    CBytePattern pattern;
    std::unique_ptr<CTextMatcher> text;
    const CBlockMatcher* matcher = nullptr;
    // The matcher built here is dropped; only the reason for a refusal is wanted, and
    // RunFindCommand builds the matcher again.
    return PrepareFindMatcher(find, pattern, text, matcher);
}

int RunFindCommand(const CHeadlessCommand& command, CHeadlessRun& run)
{
    CBytePattern pattern;
    std::unique_ptr<CTextMatcher> text;
    const CBlockMatcher* matcher = nullptr;
    (void)PrepareFindMatcher(command.find, pattern, text, matcher);
    if (command.json) {
        const std::string header = FindJsonHeader(*run.doc, command.find.text);
        std::fwrite(header.data(), 1, header.size(), run.streams.out);
    }
    // The poll gives false once Ctrl+C was recorded, which cancels the walk; TakeRequest clears
    // the request as it reports it.
    const int status = WriteFindMatches(run.streams.out, *run.doc, *run.listing, *matcher,
                                        [](std::int32_t) { return !CInterruptCancel::TakeRequest(); }, command.json);
    std::fflush(run.streams.out);
    // Matches found before the interrupt stay on the output; the note goes to the error stream.
    if (status == kExitInterrupted)
        run.Say(std::string("--find: ") + kInterruptedText);
    return status;
}

std::string FindUsageText()
{
    return "  --find TEXT IMAGE    print every match of TEXT, as repeated Find Next finds\n"
           "                       them through the whole tape from its first byte: one\n"
           "                       line per match with the list row, the byte offset in\n"
           "                       the block and the row's File and Block texts,\n"
           "                       separated by tabs. TEXT is searched as its\n"
           "                       Windows-1252 bytes, minding case\n"
           "    --hex              TEXT is hex digits (0xC1C2 or C1C2, at most 64 digits)\n"
           "    --ignore-case      do not mind case\n"
           "    --word             match TEXT only as a whole word\n"
           "    --ebcdic CP        the blocks hold EBCDIC text in code page CP\n"
           "                       (" +
           CodePageChoices(false) + "); without it they are read as ASCII\n";
}

std::string PrepareFindMatcher(const CFindCommand& command, CBytePattern& pattern,
                               std::unique_ptr<CTextMatcher>& text, const CBlockMatcher*& matcher)
{
    // badAt is 0-based, and the message adds 1; a bad first character is reported as byte 1.
    std::size_t badAt = 0;
    const std::optional<std::string> ansi = Utf8ToAnsi(command.text, &badAt);
    if (!ansi) {
        return "--find: TEXT has a character that Windows-1252 cannot hold, at byte " + std::to_string(badAt + 1) +
               " of \"" + command.text + "\"";
    }
    std::string findText = *ansi;
    const std::string refused = ValidateFindText(findText, command.hex, command.wholeWord);
    if (!refused.empty())
        return "--find: " + refused;

    // EBCDIC reading is on exactly when a code page was given: --ebcdic CP gives {true, CP,
    // kCodePageAnsi}, no option gives {false, 0, kCodePageAnsi}.
    const CTextCodePages pages{command.ebcdicCodePage != 0, command.ebcdicCodePage, kCodePageAnsi};
    const bool matchCase = !command.ignoreCase;
    // Exactly one holder is filled, and matcher points into it.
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
                     const CSearchPoll& poll, bool json)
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
        // row and pos are where this Find Next starts: row 0, byte 0 at first, downward, over the
        // whole tape. A match at row 3, offset 10 makes the next search start at row 3, byte 11,
        // so overlapping matches are found too.
        const ESearchEnd end = search.Search(matcher, row, pos, true, EFindScope::Tape, hit, poll);
        if (end == ESearchEnd::Cancelled)
            return kExitInterrupted;
        // NotFound ends the walk; found then picks the status.
        if (end == ESearchEnd::NotFound)
            break;
        found = true;
        // A JSON line comes from FindJsonMatch and advances the start the same way as a text line.
        if (json) {
            line = FindJsonMatch(listing, hit.row, hit.offset);
            std::fwrite(line.data(), 1, line.size(), out);
            row = hit.row;
            pos = hit.offset + 1;
            continue;
        }
        // The text line is row, offset, File column and Block column, tab-separated and ended by
        // "\n", for example "3<tab>10<tab>File: 2<tab>Block: 5".
        line = std::to_string(hit.row);
        line += '\t';
        line += std::to_string(hit.offset);
        line += '\t';
        line += listing.ColumnText(hit.row, CBlockListing::colFile, locale);
        line += '\t';
        line += listing.ColumnText(hit.row, CBlockListing::colBlock, locale);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        row = hit.row;
        pos = hit.offset + 1;
    }
    return found ? kExitOk : kExitNothingFound;
}
