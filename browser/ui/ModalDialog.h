#pragma once
// Every modal dialog of the browser runs through DoModal, so that tests can
// look at a dialog and answer it instead of waiting in its event loop.

#include <functional>

class QDialog;

using ModalHook = std::function<int(QDialog&)>;

// Replaces how modal dialogs run; an empty hook runs them for real.
void SetModalHook(ModalHook hook);
// Runs dialog modally (or hands it to the hook); gives its result. The
// dialog blocks only its parent's window (window-modal; a dialog made without
// a parent takes the active window as its parent), so that the help window
// stays usable while it is up.
int DoModal(QDialog& dialog);
