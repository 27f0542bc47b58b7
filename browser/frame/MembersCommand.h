#pragma once
// File > Members... of the block list: the library unloaded in the file of
// the current row, read under the progress dialog and listed in the Members
// dialog, whose View shows one member as text lines in the document's EBCDIC
// code page.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CMembersDlg;
class CMessageSink;
class COrdavisDoc;
class CProgressFactory;
class QWidget;

class CMembersCommand {
public:
    CMembersCommand(COrdavisDoc& doc, CMessageSink& sink);

    // Whether file fileNumber holds a library unload. The answer for the last
    // file asked is kept until Forget (a new tape), as the command's enable
    // rule asks often.
    [[nodiscard]] bool IsLibrary(std::int32_t fileNumber);
    void Forget() { m_checked.reset(); }

    // Where the progress goes (a progress dialog over owner when not set).
    void SetProgressFactory(CProgressFactory* factory) { m_pProgress = factory; }
    // Called with the dialog before it runs (tests answer it).
    void SetDialogHook(std::function<void(CMembersDlg&)> hook) { m_dialogHook = std::move(hook); }

    // Reads and lists the library of file fileNumber over owner; a file that
    // holds none, or damage that leaves no directory, is told in a message.
    void Run(QWidget* owner, std::int32_t fileNumber);

private:
    // Shows member name as text over owner.
    void View(QWidget* owner, std::int32_t fileNumber, const std::string& name);

    COrdavisDoc& m_doc;
    CMessageSink& m_sink;
    CProgressFactory* m_pProgress = nullptr;
    std::function<void(CMembersDlg&)> m_dialogHook;
    struct CChecked {
        std::int32_t file;
        bool library;
    };
    std::optional<CChecked> m_checked;
};
