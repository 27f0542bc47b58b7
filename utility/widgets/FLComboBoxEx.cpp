/*
 * Converts between Windows-1252 bytes and QString through the code page table, so the combo box's
 * std::string interface reads and writes Unicode text: each byte becomes one QChar, and each QChar
 * goes back to one byte or to '?'.
 */
#include "utility/widgets/FLComboBoxEx.h"

#include <QLineEdit>

#include <algorithm>

#include "utility/CodePage.h"

CFLComboBoxEx::CFLComboBoxEx(bool autoComplete, QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // NoInsert keeps Enter from turning typed text into an item, so items come only from AddItem.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    if (!autoComplete)
        setCompleter(nullptr);
}

QString CFLComboBoxEx::FromAnsi(const std::string& text)
{
    const auto& table = CodePageTable(kCodePage1252);
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text)
        out.append(QChar(table[static_cast<unsigned char>(c)]));
    return out;
}

std::string CFLComboBoxEx::ToAnsi(const QString& text)
{
    const auto& table = CodePageTable(kCodePage1252);
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        // Each UTF-16 unit is looked up in the table and the first matching byte is taken; a unit
        // with no entry becomes '?'.
        const auto it = std::find(table.begin(), table.end(), ch.unicode());
        out.push_back(it != table.end() ? static_cast<char>(it - table.begin()) : '?');
    }
    return out;
}

void CFLComboBoxEx::GetEditText(std::string& text) const
{
    text = ToAnsi(currentText());
}

void CFLComboBoxEx::SetEditText(const std::string& text)
{
    setEditText(FromAnsi(text));
}

int CFLComboBoxEx::AddItem(const std::string& text)
{
    addItem(FromAnsi(text));
    // addItem appends, so the new item's index is count() - 1.
    return count() - 1;
}

std::string CFLComboBoxEx::ItemText(int index) const
{
    return ToAnsi(itemText(index));
}
