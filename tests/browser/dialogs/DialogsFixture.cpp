/*
 * Dialog test helpers: clearing the settings store, running pending events, and a modal hook that
 * shows each dialog, lets the test answer it and ends it with that answer.
 */
#include "tests/browser/dialogs/DialogsFixture.h"

#include <QCoreApplication>
#include <QSettings>

#include "browser/ui/ModalDialog.h"

namespace dialogsfix {
namespace {
int Reject(QDialog&)
{
    return QDialog::Rejected;
}
}  // namespace

void ClearSettings()
{
    QSettings("Halvren", "Ordavis64").clear();
}

void Pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

ModalAnswer::ModalAnswer(std::function<int(QDialog&)> answer) : m_answer(std::move(answer))
{
    // The hook captures this, so the destructor puts Reject back before the object goes.
    SetModalHook([this](QDialog& dialog) {
        ++m_nCount;
        dialog.show();
        Pump();
        const int result = m_answer(dialog);
        // As the dialog's own buttons end it: position stored, window hidden.
        dialog.done(result);
        return result;
    });
}

ModalAnswer::~ModalAnswer()
{
    SetModalHook(Reject);
}

}  // namespace dialogsfix
