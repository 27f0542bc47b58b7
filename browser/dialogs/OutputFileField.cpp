/*
 * Backs the output-file box of a writing dialog. Propose fills the box and Path resolves its text
 * against the folder. Browse asks through an injected function, and Check runs OK's checks in
 * order, reporting each failure through ComplainAbout. Check gives nothing to keep the dialog
 * open, false to write without asking, and true when the user agreed to replace a file.
 */
#include "browser/dialogs/OutputFileField.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <filesystem>

#include "browser/ui/LocalNames.h"
#include "tape/doc/MessageSink.h"

// Focus and select-all put the faulty text where the user can retype it at once.
void ComplainAbout(CMessageSink& sink, const std::string& text, QWidget* control)
{
    sink.ShowMessage(EMessageIcon::None, kApplicationCaption, text);
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

// The box is overwritten only when empty or still holding the last proposal. If "A.txt" was
// proposed and left alone, "B.txt" replaces it; a typed "mine.txt" stays. The stored proposal is
// updated either way.
void COutputFileField::Propose(const QString& proposed)
{
    if (m_pEdit->text().isEmpty() || m_pEdit->text() == m_strProposed)
        m_pEdit->setText(proposed);
    m_strProposed = proposed;
}

QString COutputFileField::Path() const
{
    // Surrounding spaces are dropped, and a relative name joins the folder before cleanPath folds
    // "..", so folder "/out" with "../x.bin" gives "/x.bin".
    const QString text = m_pEdit->text().trimmed();
    return text.isEmpty() ? QString() : QDir::cleanPath(QDir(m_strFolder).absoluteFilePath(text));
}

void COutputFileField::Browse(QWidget* parent)
{
    // Starts the save dialog on the current path, or on the proposal when the box is empty; with
    // no browse function nothing happens.
    const QString chosen = m_browse ? m_browse(parent, Path().isEmpty() ? m_strProposed : Path()) : QString();
    if (!chosen.isEmpty())
        m_pEdit->setText(QDir::toNativeSeparators(chosen));
}

std::optional<bool> COutputFileField::Check(QWidget* parent, EImage image)
{
    const QString output = Path();
    if (output.isEmpty()) {
        ComplainAbout(m_sink, "Enter the name of the file to write, or choose one with Browse.", m_pEdit);
        return std::nullopt;
    }
    const QFileInfo target(output);
    if (target.isDir()) {
        ComplainAbout(m_sink, "\"" + EncodeLocalName(output) + "\" is a folder. Enter the name of a file in it.",
                      m_pEdit);
        return std::nullopt;
    }
    if (!target.dir().exists()) {
        ComplainAbout(m_sink, "The folder \"" + EncodeLocalName(target.absolutePath()) + "\" does not exist.",
                      m_pEdit);
        return std::nullopt;
    }
    // Replacing the open image with what is made of it would lose the tape.
    std::error_code ec;
    // The error_code overload gives false when either path cannot be checked, e.g. an output not
    // yet there, so a new file is never taken for the image.
    const bool isImage = std::filesystem::equivalent(EncodeLocalName(output), m_strTapePath, ec);
    if (isImage && image == EImage::Refuse) {
        ComplainAbout(m_sink,
                      "\"" + EncodeLocalName(output) + "\" is the open tape image. Choose another file to write.",
                      m_pEdit);
        return std::nullopt;
    }
    // As a save dialog does: a file already there is replaced only when the
    // user says so. A name picked with Browse was asked about there, but may
    // have been edited since.
    if (!target.exists() || isImage)
        return false;
    // Needs SetReplaceQuestion to have been called once a file exists here. A No puts the focus
    // back on the name with no message, and OK stays open.
    if (!m_askReplace(parent, target.fileName() + QStringLiteral(" already exists.\nDo you want to replace it?"))) {
        m_pEdit->setFocus();
        m_pEdit->selectAll();
        return std::nullopt;
    }
    return true;
}
