#pragma once
// Hands a finished PDF file to the printing system (CUPS) as one print job
// for the printer chosen in the print dialog, with the choices made there:
// paper, copies and collation, both sides, landscape and the dialog's own job
// options. The print system's library is looked up when first needed, so
// the program runs on machines without it.

#include <QPrinter>

#include <string>
#include <utility>
#include <vector>

// What a job takes from the printer's settings.
struct CPrintChoices {
    std::string media;  // the paper's name, as "A4"
    int copies = 1;
    bool collate = false;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    bool landscape = false;
    // The print dialog's own job options, name and value after each other.
    std::vector<std::string> jobOptions;
};

[[nodiscard]] CPrintChoices PrintChoicesOf(const QPrinter& printer);

// The job options for the choices, as name and value.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> CupsJobOptions(const CPrintChoices& choices);

// Whether jobs can be handed over: the library is there.
[[nodiscard]] bool CanSubmitCupsJobs();

// Queues pdfPath as a job titled title on printer's printer; false with the
// print system's reason in error when it refuses.
[[nodiscard]] bool SubmitCupsJob(const QPrinter& printer, const std::string& pdfPath, const std::string& title,
                                 std::string& error);
