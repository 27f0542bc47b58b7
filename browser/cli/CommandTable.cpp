/*
 * Keeps one table row per headless command: its usage lines, operand names, how many trailing
 * operands may be left out, its options with their value kind, range and exclusions, its help text
 * and exit statuses, how it uses the image, and the functions that build and run it.
 * ParseCommandLine finds the row named by args[0] and splits the rest into checked options and
 * operands. CommandUsageText builds the whole help text from the same rows, so a new command needs
 * only a new row.
 */
#include "browser/cli/CommandTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

#include "browser/cli/ConvertCommand.h"
#include "browser/cli/ExitStatus.h"
#include "browser/cli/ExtractCommand.h"
#include "browser/cli/HeadlessCommands.h"
#include "browser/cli/HeadlessFind.h"
#include "browser/cli/MembersCommand.h"
#include "browser/cli/PrintCommands.h"
#include "utility/CodePage.h"
#include "utility/DecimalNumber.h"

namespace {

using EValue = EOptionValue;

// Shared by --find and --dump; an EbcdicPage value must be one of the offered EBCDIC pages, with
// no ANSI page allowed.
const COptionRow kEbcdicOption{"--ebcdic", "", EValue::EbcdicPage, "CP"};
const COptionRow kJsonOption{"--json"};
const std::string kJsonHelp =
    "    --json             the report as JSON for programs (the manual's\n"
    "                       \"Output for programs\" describes it)\n";

std::vector<CCommandRow> MakeTable()
{
    std::vector<CCommandRow> rows;
    rows.push_back({"--summary", {"--summary [--json] IMAGE"}, {"IMAGE"}, 0, {kJsonOption},
                    "  --summary IMAGE      print the Tape Summary of the tape image\n" +
                        kJsonHelp,
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitInterrupted}, EImageUse::EveryBlock,
                    BuildReportCommand, RunSummaryCommand});
    rows.push_back({"--list", {"--list [--json] IMAGE"}, {"IMAGE"}, 0, {kJsonOption},
                    "  --list IMAGE         print the block list, one line per block or tapemark:\n"
                    "                       the File, Block and Bytes columns separated by tabs\n" +
                        kJsonHelp,
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitInterrupted}, EImageUse::EveryBlock,
                    BuildReportCommand, RunListCommand});
    rows.push_back({"--details", {"--details [--json] ROW IMAGE"}, {"ROW", "IMAGE"}, 0, {kJsonOption},
                    "  --details ROW IMAGE  print the Block Details of list row ROW (0 is the\n"
                    "                       first line of --list)\n" +
                        kJsonHelp,
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitInterrupted}, EImageUse::OneRow,
                    BuildRowCommand, RunDetailsCommand});
    rows.push_back({"--find",
                    {"--find [--hex] [--ignore-case] [--word] [--ebcdic CP] [--json] TEXT IMAGE"},
                    {"TEXT", "IMAGE"},
                    0,
                    {{"--hex"}, {"--ignore-case"}, {"--word"}, kEbcdicOption, kJsonOption},
                    FindUsageText() + kJsonHelp,
                    {kExitOk, kExitNothingFound, kExitBadCommandLine, kExitCannotOpen, kExitInterrupted},
                    EImageUse::EveryBlock,
                    BuildFindCommand,
                    RunFindCommand});
    // With one optional operand only IMAGE is required; the options that exclude each other list
    // one another both ways, so the clash is caught in either order.
    rows.push_back({"--extract",
                    {"--extract N|--dataset NAME[#K] IMAGE -o OUT [OPTIONS]", "--extract --all DIR IMAGE [OPTIONS]",
                     "--extract FILE IMAGE --member NAME -o OUT [OPTIONS]",
                     "--extract FILE IMAGE --all-members DIR [OPTIONS]"},
                    {"N", "IMAGE"},
                    1,
                    {{"--output", "-o", EValue::Text, "OUT", 0, 0, {"--all", "--all-members"}},
                     {"--dataset", "", EValue::Text, "NAME[#K]", 0, 0, {"--all"}},
                     {"--all", "", EValue::Text, "DIR", 0, 0, {"--output", "--dataset", "--member", "--all-members"}},
                     {"--member", "", EValue::Text, "NAME", 0, 0, {"--all", "--all-members"}},
                     {"--all-members", "", EValue::Text, "DIR", 0, 0, {"--all", "--member", "--output"}},
                     {"--records", "", EValue::None, "", 0, 0, {"--text"}},
                     {"--text", "", EValue::OptionalPage, "CP", 0, 0, {"--records"}},
                     {"--strip"},
                     {"--recfm", "", EValue::Text, "FMT"},
                     {"--lrecl", "", EValue::Number, "N", 1, INT32_MAX},
                     {"--blksize", "", EValue::Number, "N", 1, INT32_MAX},
                     {"--keep-going"},
                     {"--force"},
                     kJsonOption},
                    ExtractUsageText() + MemberExtractUsageText() +
                        "    --json             a JSON line per output written or refused, once all\n"
                        "                       is done (not with -o -)\n",
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitOutputFailed, kExitInterrupted},
                    EImageUse::Open,
                    BuildExtractCommand,
                    RunExtractCommand});
    rows.push_back({"--members", {"--members [--json] FILE IMAGE"}, {"FILE", "IMAGE"}, 0, {kJsonOption},
                    MembersUsageText(),
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitOutputFailed, kExitInterrupted},
                    EImageUse::Open, BuildMembersCommand, RunMembersCommand});
    rows.push_back({"--convert",
                    {"--convert IMAGE -o OUT --to FORMAT [--compress METHOD] [--level N]",
                     "       [--chunk N] [--force] [--salvage [--keep-undecodable]]"},
                    {"IMAGE"},
                    0,
                    {{"--output", "-o", EValue::Text, "OUT"},
                     {"--to", "", EValue::Text, "FORMAT"},
                     {"--compress", "", EValue::Text, "METHOD"},
                     {"--level", "", EValue::Number, "N", 1, 9},
                     {"--chunk", "", EValue::Number, "N", 1, 65535},
                     {"--force"},
                     {"--salvage"},
                     {"--keep-undecodable"}},
                    ConvertUsageText(),
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitOutputFailed, kExitInterrupted},
                    EImageUse::Open,
                    BuildConvertCommand,
                    RunConvertCommand});
    // --text-only excludes both line-layout options, and each of those excludes it back.
    rows.push_back({"--dump",
                    {"--dump [--bytes-per-line N] [--group G] [--text-only RECLEN]",
                     "       [--ebcdic CP] ROW IMAGE"},
                    {"ROW", "IMAGE"},
                    0,
                    {{"--bytes-per-line", "", EValue::Number, "N", 1, 255, {"--text-only"}},
                     {"--group", "", EValue::Number, "G", 1, 8, {"--text-only"}},
                     {"--text-only", "", EValue::Number, "RECLEN", 1, 255, {"--bytes-per-line", "--group"}},
                     kEbcdicOption},
                    DumpUsageText(),
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitInterrupted},
                    EImageUse::OneRow,
                    BuildDumpCommand,
                    RunPrintCommand});
    rows.push_back({"--print",
                    {"--print [--force] ROW IMAGE --pdf FILE"},
                    {"ROW", "IMAGE"},
                    0,
                    {{"--pdf", "", EValue::Text, "FILE"}, {"--force"}},
                    PrintUsageText(),
                    {kExitOk, kExitBadCommandLine, kExitCannotOpen, kExitOutputFailed, kExitNoWindowModule,
                     kExitInterrupted},
                    EImageUse::OneRow,
                    BuildPrintCommand,
                    RunPrintCommand});
    rows.push_back({"--version", {"--version"}, {}, 0, {},
                    "  --version            print the version and the libraries found\n", {kExitOk},
                    EImageUse::None, BuildPlainCommand, RunVersionCommand});
    rows.push_back({"--help", {"--help"}, {}, 0, {}, "  --help               print this text\n", {kExitOk},
                    EImageUse::None, BuildPlainCommand, RunHelpCommand});
    return rows;
}

// A short name matches only when the row gives one, so an empty short name never matches an empty
// argument.
const COptionRow* FindOption(const CCommandRow& row, std::string_view name)
{
    for (const COptionRow& option : row.options)
        if (option.name == name || (!option.shortName.empty() && option.shortName == name))
            return &option;
    return nullptr;
}

std::optional<int> ParseInt(const std::string& text) { return ParseDecimal<int>(text); }

// 20924 is accepted besides the pages in kEbcdicCodePages.
bool IsOfferedEbcdicPage(int page)
{
    return page == kCodePage20924 ||
           std::find(std::begin(kEbcdicCodePages), std::end(kEbcdicCodePages), page) != std::end(kEbcdicCodePages);
}

// Checks an option's value; gives why it is bad, or "".
std::string CheckValue(const CCommandRow& row, const COptionRow& option, const std::string& value)
{
    const std::string where = std::string(row.name) + ": " + std::string(option.name);
    switch (option.value) {
    case EValue::None: return {};
    case EValue::Text:
        return value.empty() ? where + ": missing " + std::string(option.valueName) : std::string();
    case EValue::Number: {
        const std::optional<int> n = ParseInt(value);
        if (!n || *n < option.low || *n > option.high) {
            // An upper bound of INT32_MAX is worded as "from low up" rather than showing the huge
            // number.
            if (option.high == INT32_MAX)
                return where + ": " + std::string(option.valueName) + " must be a number from " +
                       std::to_string(option.low) + " up, not \"" + value + "\"";
            return where + ": " + std::string(option.valueName) + " must be a number from " +
                   std::to_string(option.low) + " to " + std::to_string(option.high) + ", not \"" + value + "\"";
        }
        return {};
    }
    case EValue::EbcdicPage:
    case EValue::OptionalPage: {
        // Only OptionalPage also allows the ANSI page 1252.
        const bool ansi = option.value != EValue::EbcdicPage;
        const std::optional<int> n = ParseInt(value);
        if (!n || !(IsOfferedEbcdicPage(*n) || (ansi && *n == kCodePage1252)))
            return where + ": the code page must be " + CodePageChoices(ansi) + ", not \"" + value + "\"";
        return {};
    }
    }
    return {};
}

}  // namespace

const std::string& CParsedCommandLine::Value(std::string_view option) const
{
    // A missing option gives a reference to this static empty string, which stays valid for the
    // caller.
    static const std::string none;
    const auto found = options.find(option);
    return found != options.end() ? found->second : none;
}

int CParsedCommandLine::Number(std::string_view option, int fallback) const
{
    const auto found = options.find(option);
    if (found == options.end() || found->second.empty())
        return fallback;
    // A value that is missing, empty or not a number gives the fallback.
    return ParseInt(found->second).value_or(fallback);
}

const std::vector<CCommandRow>& CommandTable()
{
    // Built on the first call and kept for the life of the program, so the row pointers
    // ParseCommandLine hands out stay valid.
    static const std::vector<CCommandRow> table = MakeTable();
    return table;
}

// Puts ", " between entries and " or " before the last; with three pages a, b, c: i=0 adds ", ",
// i=1 adds " or ", i=2 adds nothing, giving "a, b or c".
std::string CodePageChoices(bool withAnsi)
{
    std::string text = withAnsi ? "1252, " : "";
    const std::size_t count = std::size(kEbcdicCodePages);
    for (std::size_t i = 0; i < count; ++i) {
        text += std::to_string(kEbcdicCodePages[i]);
        text += i + 2 < count ? ", " : i + 1 < count ? " or " : "";
    }
    return text;
}

CParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CParsedCommandLine line;
    if (args.empty()) {
        line.error = "no command given";
        return line;
    }
    const std::string& name = args[0];
    // The loop does not stop at a match, so with duplicate names the last row would be used.
    for (const CCommandRow& row : CommandTable())
        if (row.name == name)
            line.row = &row;
    if (line.row == nullptr) {
        line.error = name.rfind("--", 0) == 0 ? "unknown command \"" + name + "\""
                                              : "\"" + name + "\" is not a command; commands begin with --";
        return line;
    }
    const CCommandRow& row = *line.row;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string arg = args[i];
        // "-", an empty word and anything not starting with '-' are operands, and so is every word
        // after "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        // Only a long option can carry its value after '=', as in "--level=5"; a short one carries
        // it glued on, as "-oOUT" gives -o with OUT, but only when the first two characters name a
        // known option.
        if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (arg.size() > 2 && arg[1] != '-' && FindOption(row, arg.substr(0, 2)) != nullptr) {
            inlineValue = arg.substr(2);
            arg.resize(2);
        }
        const COptionRow* option = FindOption(row, arg);
        if (option == nullptr) {
            line.error = std::string(row.name) + ": unknown option \"" + args[i] + "\"";
            return line;
        }
        std::string value;
        if (option->value == EValue::None) {
            if (inlineValue) {
                line.error = std::string(row.name) + ": " + std::string(option->name) + " takes no value";
                return line;
            }
        } else if (option->value == EValue::OptionalPage) {
            // An OptionalPage takes its value only after '=', never from the next word, so "--text
            // IMAGE" leaves IMAGE an operand.
            value = inlineValue.value_or("");
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next word is taken as the value even when it starts with '-'.
            value = args[++i];
        } else {
            line.error = std::string(row.name) + ": " + std::string(option->name) + ": missing " +
                         std::string(option->valueName);
            return line;
        }
        // An empty OptionalPage means no page was given and is not checked.
        if (option->value != EValue::OptionalPage || !value.empty())
            if (std::string refused = CheckValue(row, *option, value); !refused.empty()) {
                line.error = std::move(refused);
                return line;
            }
        // Only options already seen are compared, which is why the exclusions are listed on both
        // sides.
        for (const std::string_view other : option->excludes)
            if (line.Has(other)) {
                line.error = std::string(row.name) + ": " + std::string(other) + " and " + std::string(option->name) +
                             " exclude each other";
                return line;
            }
        // A repeated option is refused instead of overwriting the first value.
        if (line.Has(option->name)) {
            line.error = std::string(row.name) + ": " + std::string(option->name) + " is given twice";
            return line;
        }
        line.options.emplace(option->name, std::move(value));
    }
    const std::size_t most = row.operands.size();
    // least is most minus the optional count; e.g. --extract has most 2 and least 1.
    const std::size_t least = most - row.optionalOperands;
    if (line.operands.size() < least || line.operands.size() > most)
        line.error = std::string(row.name) + (line.operands.size() < least ? ": missing argument" : ": too many arguments");
    return line;
}

std::string CommandUsageText()
{
    std::string text = "Usage: Ordavis64 [IMAGE]\n";
    for (const CCommandRow& row : CommandTable())
        for (const std::string_view usage : row.usage)
            // A line that goes on from the one before starts with blanks.
            text += (usage.front() == ' ' ? "                 " : "       Ordavis64 ") + std::string(usage) + "\n";
    text += "\n"
            "Without a command Ordavis64 opens its window, showing IMAGE when one is given\n"
            "(this needs a display).\n"
            "The commands need no display:\n";
    for (const CCommandRow& row : CommandTable())
        text += row.help;
    text += "\n"
            "Ctrl+C cancels reading the image, a search, extracting or converting.\n"
            "Exit status:\n";
    for (const CExitStatusText& status : kExitStatusTexts) {
        // Wrapped at 79 columns under a hanging indent.
        std::string entry = "  " + std::to_string(status.status);
        // The status number is padded to 7 columns; e.g. "  3" becomes "  3" plus four blanks, and
        // each wrapped line starts with 7 blanks.
        entry.resize(7, ' ');
        std::string lineText = entry;
        std::string_view words = status.meaning;
        while (!words.empty()) {
            const std::size_t space = words.find(' ');
            const std::string_view word = words.substr(0, space);
            // The first word on a line is always put in, even when it alone goes past column 79;
            // later words start a new line when they would pass it.
            if (lineText.size() > 7 && lineText.size() + 1 + word.size() > 79) {
                text += lineText + "\n";
                lineText = std::string(7, ' ');
            } else if (lineText.size() > 7) {
                lineText += ' ';
            }
            lineText += word;
            // The last word has no space after it, so words becomes empty and the loop ends.
            words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
        }
        text += lineText + "\n";
    }
    return text;
}
