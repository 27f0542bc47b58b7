#pragma once
// Go To: pick a standard-labeled data set by its file identifier (template
// 150). The entries are offered in tape order; the chosen index is read back
// when the dialog is accepted.

#include <QStringList>

#include "dynamicwnd/cdxCDynamicDialog.h"

class QComboBox;
class QGroupBox;
class QPushButton;

class CGoToDlg final : public cdxCDynamicHelpDialog {
public:
    static constexpr int kTemplateId = 150;
    static constexpr int kGroupId = 1033;
    static constexpr int kComboId = 1030;
    // Rows the open drop-down list shows at most; the rest scroll.
    static constexpr int kVisibleItems = 30;
    static constexpr const char* kPlacementName = "GoToDlg";

    explicit CGoToDlg(QWidget* parent);

    QStringList m_arrEntries;
    int m_nSelected = 0;

    [[nodiscard]] QComboBox* Combo() const { return m_pCombo; }
    [[nodiscard]] QPushButton* Button(int id) const;

    void accept() override;
    void done(int result) override;

protected:
    bool OnInitDialog() override;
    [[nodiscard]] const CDynamicMapEntry* GetDynamicMap() const override;

private:
    QGroupBox* m_pGroup = nullptr;
    QComboBox* m_pCombo = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pCancel = nullptr;
};
