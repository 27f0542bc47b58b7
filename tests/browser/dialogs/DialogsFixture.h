#pragma once
// Helpers of the dialog tests: an empty settings store, pending events run,
// and modal dialogs answered by the test.

#include <QDialog>

#include <functional>

namespace dialogsfix {

void ClearSettings();
// Lets pending window events run.
void Pump();

// While it lives, every modal dialog goes to answer (after its
// initialisation, shown) instead of waiting for a user; the dialogs it saw
// are counted.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<int(QDialog&)> answer);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    [[nodiscard]] int Count() const { return m_nCount; }

private:
    std::function<int(QDialog&)> m_answer;
    int m_nCount = 0;
};

}  // namespace dialogsfix
