#pragma once
// Find (template 131): what to look for, how (whole word, case, hex), where
// (block, file, tape) and which way. Keeps its check boxes, the scope and the
// last 16 search strings (most recent first) under "FindMRU", and its place
// under "FindDlg". Texts are ANSI (Windows-1252) bytes.

#include <string>
#include <vector>

#include "dynamicwnd/HelpButtonWnd.h"

class CFLComboBoxEx;
class CMessageSink;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CMyFindDialog final : public CHelpButtonDlg {
public:
    static constexpr int kTemplateId = 131;
    static constexpr int kFindWhatLabelId = 1042;
    static constexpr int kComboId = 1008;
    static constexpr int kHowGroupId = 1043;
    static constexpr int kMatchWordId = 1013;
    static constexpr int kMatchCaseId = 1014;
    static constexpr int kHexSearchId = 1025;
    static constexpr int kWhereGroupId = 1044;
    static constexpr int kBlockId = 1027;
    static constexpr int kFileId = 1028;
    static constexpr int kTapeId = 1029;
    static constexpr int kDirectionGroupId = 1045;
    static constexpr int kUpId = 1011;
    static constexpr int kDownId = 1012;
    static constexpr const char* kSection = "FindMRU";
    static constexpr const char* kPlacementName = "FindDlg";
    static constexpr std::size_t kMaxMru = 16;

    // Loads the settings and the MRU list; the text becomes the first entry.
    // sink shows the validation messages.
    CMyFindDialog(QWidget* parent, CMessageSink& sink);

    std::string m_strText;
    int m_bMatchWord = 0;
    int m_bMatchCase = 0;
    int m_bHexSearch = 0;
    int m_nSearchWhere = 2;  // 0 block, 1 file, 2 tape
    int m_nDirection = 1;    // 0 up, 1 down
    std::vector<std::string> m_mruList;

    // OK (Find Next): reads and checks the text; stays open with a message
    // when the check fails, else saves the settings and the MRU list.
    void accept() override;
    void done(int result) override;

    // Context help registrations: the balloon strings of the dialog and its
    // controls and the Help button's topic arrive with context help.
    virtual void RegisterHelpStrings() {}
    virtual void RegisterHelpIdRemaps() {}

    [[nodiscard]] CFLComboBoxEx* Combo() const { return m_pCombo; }
    [[nodiscard]] QCheckBox* Check(int id) const;
    [[nodiscard]] QRadioButton* Radio(int id) const;
    [[nodiscard]] QPushButton* Button(int id) const;

protected:
    bool OnInitDialog() override;

private:
    void LoadSettings();
    void SaveSettings() const;
    void OnEditChange();
    void OnSelEndOk(int index);
    void OnCheck();
    // A text that starts with "0x" decides the hex check box.
    void DeriveHexCheck();
    void UpdateControls();
    [[nodiscard]] bool Validate();
    void ReadControls();

    CMessageSink& m_sink;
    CFLComboBoxEx* m_pCombo = nullptr;
    QPushButton* m_pFindNext = nullptr;
    QPushButton* m_pHelp = nullptr;
    QPushButton* m_pCancel = nullptr;
    QCheckBox* m_pMatchWord = nullptr;
    QCheckBox* m_pMatchCase = nullptr;
    QCheckBox* m_pHexSearch = nullptr;
    QRadioButton* m_pWhere[3] = {};
    QRadioButton* m_pDirection[2] = {};
};
