#pragma once
// Members: the members of a library unloaded in one data file of the tape,
// one row each (name, the member an alias stands for, TTR, size, ISPF
// statistics, why a member is not whole), and the member chosen shown as
// text in a window of its own.

#include <QDialog>

#include <functional>
#include <string>

#include "tape/members/Library.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class CMembersDlg final : public QDialog {
public:
    static constexpr const char* kPlacementName = "MembersDlg";

    // view shows the member of that name; the dialog stays up meanwhile.
    CMembersDlg(QWidget* parent, const std::string& fileText, const CLibrary& library,
                std::function<void(const std::string& name)> view);

    [[nodiscard]] QTreeWidget* List() const { return m_pList; }
    [[nodiscard]] QPushButton* ViewButton() const { return m_pView; }
    [[nodiscard]] QLabel* Summary() const { return m_pSummary; }

    // The line above the list: how many members, in which record format, and
    // what is not read.
    [[nodiscard]] static std::string SummaryText(const CLibrary& library);

    void done(int result) override;

private:
    void ViewCurrent();

    std::function<void(const std::string& name)> m_view;
    QLabel* m_pSummary = nullptr;
    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pView = nullptr;
};

// One member's text, read-only, selectable and copyable.
class CMemberTextDlg final : public QDialog {
public:
    static constexpr const char* kPlacementName = "MemberTextDlg";

    CMemberTextDlg(QWidget* parent, const QString& title, std::string text);
    void done(int result) override;
};
