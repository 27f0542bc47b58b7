/*
 * Loads the print system library (CUPS) at run time and uses it to queue a finished PDF file.
 * PrintChoicesOf reads paper, copies, collation, duplex, orientation and the print dialog's job
 * options from the QPrinter. CupsJobOptions turns those into name/value pairs. SubmitCupsJob
 * passes the pairs, as the library's option records, to cupsPrintFile together with the file. The
 * library is looked up once, and every call shares the two function pointers; when the library is
 * missing, both stay null.
 */
#include "browser/print/CupsJob.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <dlfcn.h>

namespace {

// The library's option record and the two calls used, as it declares them.
struct CCupsOption {
    char* name;
    char* value;
};
using PrintFileCall = int (*)(const char* printer, const char* file, const char* title, int count,
                              CCupsOption* options);
using LastErrorCall = const char* (*)();

struct CCupsCalls {
    PrintFileCall printFile = nullptr;
    LastErrorCall lastError = nullptr;
};

const CCupsCalls& Cups()
{
    // A function-local static is set up once, even under concurrent first calls. If dlopen fails,
    // both pointers stay null; lastError can be null even when printFile was found.
    static const CCupsCalls calls = [] {
        CCupsCalls found;
        // Kept loaded for the life of the process, as the print dialog keeps it.
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) {
            found.printFile = reinterpret_cast<PrintFileCall>(dlsym(library, "cupsPrintFile"));
            found.lastError = reinterpret_cast<LastErrorCall>(dlsym(library, "cupsLastErrorString"));
        }
        return found;
    }();
    return calls;
}

// Where the print dialog leaves the job options of its Options page (job
// priority, pages per sheet, banners and the like) as name, value pairs.
constexpr auto kDialogJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Names, values and paths go to the library in the local 8-bit encoding.
std::string Local8Bit(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

CPrintChoices PrintChoicesOf(const QPrinter& printer)
{
    CPrintChoices choices;
    const QPageLayout layout = printer.pageLayout();
    choices.media = Local8Bit(layout.pageSize().key());
    choices.copies = printer.copyCount();
    choices.collate = printer.collateCopies();
    choices.duplex = printer.duplex();
    choices.landscape = layout.orientation() == QPageLayout::Landscape;
    // Without a print engine there are no dialog options. The list is flat, a name followed by its
    // value.
    if (QPrintEngine* engine = printer.printEngine())
        for (const QString& item : engine->property(kDialogJobOptions).toStringList())
            choices.jobOptions.push_back(Local8Bit(item));
    return choices;
}

std::vector<std::pair<std::string, std::string>> CupsJobOptions(const CPrintChoices& choices)
{
    std::vector<std::pair<std::string, std::string>> options;
    options.emplace_back("media", choices.media);
    // Copies and collation are sent only for more than one copy; a single copy sends neither.
    if (choices.copies > 1) {
        options.emplace_back("copies", std::to_string(choices.copies));
        if (choices.collate)
            options.emplace_back("Collate", "True");
    }
    switch (choices.duplex) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        // With automatic duplex, landscape pages flip on the short edge and portrait pages on the
        // long edge.
        options.emplace_back("sides", choices.landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    }
    if (choices.landscape)
        options.emplace_back("landscape", "");
    // Items are taken in pairs, and an odd last name is dropped: five items give two options.
    for (std::size_t i = 0; i + 1 < choices.jobOptions.size(); i += 2)
        options.emplace_back(choices.jobOptions[i], choices.jobOptions[i + 1]);
    return options;
}

bool CanSubmitCupsJobs() { return Cups().printFile != nullptr; }

bool SubmitCupsJob(const QPrinter& printer, const std::string& pdfPath, const std::string& title, std::string& error)
{
    const CCupsCalls& cups = Cups();
    if (cups.printFile == nullptr) {
        error = "the printing system (CUPS) is not installed";
        return false;
    }
    std::vector<std::pair<std::string, std::string>> options = CupsJobOptions(PrintChoicesOf(printer));
    // Each record points into a string held in options, so options must stay unchanged until
    // printFile returns.
    std::vector<CCupsOption> records;
    records.reserve(options.size());
    for (auto& [name, value] : options)
        records.push_back({name.data(), value.data()});
    // An instance ("printer/instance") only chooses the stored options; the
    // job goes to the printer itself.
    const std::string name = Local8Bit(printer.printerName().section(QLatin1Char('/'), 0, 0));
    const int job = cups.printFile(name.c_str(), pdfPath.c_str(), title.c_str(), static_cast<int>(records.size()),
                                   records.empty() ? nullptr : records.data());
    // The library returns a job number above zero on success.
    if (job > 0)
        return true;
    const char* reason = cups.lastError != nullptr ? cups.lastError() : nullptr;
    // An empty or missing reason from the library is replaced with a general one.
    error = reason != nullptr && *reason != '\0' ? reason : "the printing system refused the job";
    return false;
}
