#pragma once
// CFLComboBoxEx: the drop-down combo box with an edit field that history
// lists use (the Find dialog's search strings). Texts go in and out as ANSI
// (Windows-1252) bytes, the program's string form; the field shows them as
// Unicode. A character the page cannot hold reads back as "?".

#include <QComboBox>

#include <string>

class CFLComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    // autoComplete: complete typed text from the items (as Qt's editable
    // combo box does); off, the field keeps exactly what is typed.
    explicit CFLComboBoxEx(bool autoComplete = false, QWidget* parent = nullptr);

    // The edit field's text.
    void GetEditText(std::string& text) const;
    void SetEditText(const std::string& text);
    // Adds an item at the end; gives its index.
    int AddItem(const std::string& text);
    [[nodiscard]] std::string ItemText(int index) const;

    [[nodiscard]] static QString FromAnsi(const std::string& text);
    [[nodiscard]] static std::string ToAnsi(const QString& text);
};
