// The window module's second entry point: --print, which paints with Qt's
// printing classes and so needs the module's libraries, but no display: it
// runs on the offscreen platform.

#include <QGuiApplication>
#include <QSettings>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "browser/PdfPrint.h"
#include "browser/WindowModule.h"

extern "C" __attribute__((visibility("default"))) int OrdavisPrintPdf(int argc, char** argv,
                                                                       const CBlockPrintJob* job, const char* pdf,
                                                                       std::string* error)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    CBlockPrintJob formatted = *job;
    const QSettings store(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"));
    ApplyStoredDisplayFormat(store, formatted);
    return PrintBlockToPdf(formatted, store, pdf, *error);
}

static_assert(std::is_same_v<decltype(&OrdavisPrintPdf), OrdavisPrintPdfFn>);
