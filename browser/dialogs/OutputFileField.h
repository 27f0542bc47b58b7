#pragma once
// The output file of a dialog that writes one (Extract File, Save Copy As):
// the name box with the name the dialog proposes, the Browse button, and the
// checks OK makes before anything is written, with the question a save
// dialog asks before it replaces a file.

#include <QString>

#include <functional>
#include <optional>
#include <string>

class CMessageSink;
class QLineEdit;
class QWidget;

class COutputFileField {
public:
    // Asks for an output file name, starting from the one given; empty when
    // the user gave none.
    using BrowseFunction = std::function<QString(QWidget* parent, const QString& proposed)>;
    // Asks whether the file already at the output's name may be replaced
    // (question: "NAME already exists..."); true for Yes.
    using ReplaceQuestion = std::function<bool(QWidget* parent, const QString& question)>;

    // What OK does when the output names the open image.
    enum class EImage {
        Refuse,       // says so and stays open
        LeaveToWork,  // lets it through unasked: the work refuses it in its own words
    };

    // sink tells what is wrong; tapePath is the open image.
    COutputFileField(CMessageSink& sink, std::string tapePath) : m_sink(sink), m_strTapePath(std::move(tapePath)) {}

    void SetEdit(QLineEdit* edit) { m_pEdit = edit; }
    // Where a name without a folder goes.
    void SetFolder(const QString& folder) { m_strFolder = folder; }
    [[nodiscard]] const QString& Folder() const { return m_strFolder; }
    void SetBrowseFunction(BrowseFunction browse) { m_browse = std::move(browse); }
    void SetReplaceQuestion(ReplaceQuestion ask) { m_askReplace = std::move(ask); }

    // Puts proposed in the box unless the user typed a name of their own.
    void Propose(const QString& proposed);
    [[nodiscard]] const QString& Proposed() const { return m_strProposed; }
    // The name in the box as a whole path; empty when the box is.
    [[nodiscard]] QString Path() const;
    // The Browse button: the name from the save dialog, over parent.
    void Browse(QWidget* parent);

    // OK's checks: a name is given, it is no folder, its folder exists, and
    // (as image says) it is not the open image; a file already there is
    // replaced only when the user says so. Gives whether to replace it, or
    // nothing when OK must not close (the user was told why).
    [[nodiscard]] std::optional<bool> Check(QWidget* parent, EImage image);

private:
    CMessageSink& m_sink;
    std::string m_strTapePath;
    QLineEdit* m_pEdit = nullptr;
    QString m_strFolder;
    QString m_strProposed;
    BrowseFunction m_browse;
    ReplaceQuestion m_askReplace;
};

// Tells the user text and puts the focus on control, its text selected
// where it is a line edit.
void ComplainAbout(CMessageSink& sink, const std::string& text, QWidget* control);
