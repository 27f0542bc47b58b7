#pragma once
// Every modal dialog of the browser runs through DoModal, so that tests can
// look at a dialog and answer it instead of waiting in its event loop.

#include <functional>

class QDialog;

using ModalHook = std::function<int(QDialog&)>;

// Replaces how modal dialogs run; an empty hook runs them for real.
void SetModalHook(ModalHook hook);
// Runs dialog modally (or hands it to the hook); gives its result.
int DoModal(QDialog& dialog);
