// The window module's second entry point: --print, which paints with Qt's
// printing classes and so needs the module's libraries, but no display: it
// runs on the offscreen platform.

#include <QGuiApplication>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "browser/print/PdfPrint.h"
#include "browser/program/WindowModule.h"
#include "utility/TerminalText.h"

namespace {

void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || type == QtCriticalMsg)
        std::fprintf(stderr, "Ordavis64: %s\n", LocalForTerminal(message.toStdString()).c_str());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int OrdavisPrintPdf(int argc, char** argv,
                                                                       const CBlockPrintJob* job, const char* pdf,
                                                                       std::string* error)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A headless command prints only its own messages: Qt's notes about the
    // session it runs in (no runtime folder under cron or sudo, the
    // offscreen platform's font warnings) are not the user's concern, and a
    // failure comes back in *error.
    qInstallMessageHandler(DropQtMessages);
    QGuiApplication app(argc, argv);
    CBlockPrintJob formatted = *job;
    const QSettings store(QStringLiteral("Halvren"), QStringLiteral("Ordavis64"));
    ApplyStoredDisplayFormat(store, formatted);
    return PrintBlockToPdf(formatted, store, pdf, *error);
}

static_assert(std::is_same_v<decltype(&OrdavisPrintPdf), OrdavisPrintPdfFn>);
