#pragma once
// Every headless command of Ordavis64 as one row: its name, its operands,
// its options (the value each takes and the options it excludes), what it
// runs, its usage lines and its exit statuses. The command line is parsed,
// checked and explained (--help, and the manual page made from --help) from
// these rows alone.
//
// A new command is one row in CommandTable.cpp, the file that builds and
// runs it, and the engine it calls; nothing else changes.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CHeadlessCommand;
class CHeadlessRun;

// What an option takes.
enum class EOptionValue {
    None,           // a flag
    Number,         // a decimal number from low to high
    EbcdicPage,     // an EBCDIC code page of the code page list
    OptionalPage,   // Windows-1252 or a page of the list, given only as
                    // --name=CP; the option alone leaves the choice to the command
    Text,           // any text that is not empty
};

struct COptionRow {
    std::string_view name;       // "--bytes-per-line"
    std::string_view shortName;  // "-o", or empty
    EOptionValue value = EOptionValue::None;
    std::string_view valueName;  // "N", as the usage and the messages name it
    int low = 0;                 // EOptionValue::Number
    int high = 0;
    std::vector<std::string_view> excludes;  // options that cannot come with it
};

// How much of the image a command needs before it runs.
enum class EImageUse {
    None,         // no image (--help, --version)
    Open,         // opened, without a list
    OneRow,       // listed from the headers, the row's block measured
    EveryBlock,   // listed with every block's size
};

struct CCommandRow {
    std::string_view name;                  // "--summary"
    std::vector<std::string_view> usage;    // its lines of the usage text
    std::vector<std::string_view> operands;  // "ROW", "IMAGE"; the last is the image
    std::size_t optionalOperands = 0;       // how many of the first may be left out
    std::vector<COptionRow> options;
    std::string help;                       // what it does, for --help
    std::vector<int> statuses;              // the exit statuses it can end with
    EImageUse image = EImageUse::EveryBlock;
    // Turns the parsed line into the command; gives why it is bad, or "".
    std::string (*build)(const struct CParsedCommandLine& line, CHeadlessCommand& command) = nullptr;
    // Runs the command once the image is as `image` says.
    int (*run)(const CHeadlessCommand& command, CHeadlessRun& run) = nullptr;
};

// A command line as the table reads it: the row, each option given (by its
// long name) with its value, and the operands in order.
struct CParsedCommandLine {
    const CCommandRow* row = nullptr;
    std::map<std::string_view, std::string> options;
    std::vector<std::string> operands;
    std::string error;  // why the line is bad; empty when it is good

    [[nodiscard]] bool Has(std::string_view option) const { return options.count(option) != 0; }
    [[nodiscard]] const std::string& Value(std::string_view option) const;
    // A Number option's value (checked by the parser), or fallback.
    [[nodiscard]] int Number(std::string_view option, int fallback = 0) const;
};

[[nodiscard]] const std::vector<CCommandRow>& CommandTable();

// Finds the row of args[0] and parses the rest by it. Options may come
// before, between or after the operands; "--" ends them; "--name=value",
// "--name value", "-oVALUE" and "-o VALUE" are all taken.
[[nodiscard]] CParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The whole usage text, made from the table.
[[nodiscard]] std::string CommandUsageText();

// The code pages an option names: the single list every option, dialog and
// usage line takes them from, as text for the usage ("37, 500, 1047 or 924").
[[nodiscard]] std::string CodePageChoices(bool withAnsi);
