#pragma once
// Display Format (template 133): the hex area's bytes per group and per line
// (or a line width that follows the window), the text area's record length,
// ASCII or EBCDIC text and the EBCDIC code page. The values live in the
// members; the controls are filled from them when the dialog opens and read
// back, with range checks, on OK.

#include <QWidget>

#include <cstdint>

#include "dynamicwnd/cdxCDynamicDialog.h"

class CMessageSink;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// An up-down control: two arrow buttons that step the number in their buddy
// edit within a range.
class CUpDownCtrl final : public QWidget {
public:
    explicit CUpDownCtrl(QWidget* parent);
    void SetBuddy(QLineEdit* buddy) { m_pBuddy = buddy; }
    // The buddy's typing is held to the range's top from here on.
    void SetRange32(int low, int high);
    [[nodiscard]] int Low() const { return m_nLow; }
    [[nodiscard]] int High() const { return m_nHigh; }
    // One step up (+1) or down (-1), as a click on an arrow.
    void Step(int delta);

private:
    QLineEdit* m_pBuddy = nullptr;
    int m_nLow = 0;
    int m_nHigh = 100;
};

class CSettingsDialog final : public cdxCDynamicHelpDialog {
public:
    static constexpr int kTemplateId = 133;
    static constexpr const char* kPlacementName = "SettingsDlg";
    enum : int {
        IDC_HEX_GROUP = 1034,
        IDC_GROUP_LABEL = 1036,
        IDC_BYTES_PER_GROUP = 1018,
        IDC_GROUP_SPIN = 1020,
        IDC_LINE_LABEL = 1037,
        IDC_BYTES_PER_LINE = 1019,
        IDC_LINE_SPIN = 1021,
        IDC_DYNAMIC = 1022,
        IDC_TEXT_GROUP = 1035,
        IDC_RECLEN_LABEL = 1038,
        IDC_RECORD_LENGTH = 1025,
        IDC_RECLEN_SPIN = 1026,
        IDC_FORMAT_LABEL = 1039,
        IDC_ASCII = 1023,
        IDC_EBCDIC = 1024,
        IDC_CODEPAGE_GROUP = 1049,
        IDC_CP037 = 1046,
        IDC_CP500 = 1047,
        IDC_CP1047 = 1048,
        IDC_CP924 = 1050,
    };

    // No parent window, as the view constructs it.
    explicit CSettingsDialog(QWidget* parent = nullptr);

    std::uint32_t m_nBytesPerGroup = 4;
    std::uint32_t m_nBytesPerLine = 16;
    int m_bDynamic = 0;
    std::uint32_t m_nRecordLength = 80;
    int m_nTextFormat = 0;  // 0 ASCII, 1 EBCDIC
    int m_nCodePage = 20924;

    // Where the range messages go; null: message boxes.
    void SetMessageSink(CMessageSink* sink) { m_pSink = sink; }

    // Fills the controls from the members (save false) or the members from
    // the controls with the range checks (save true); false when a value was
    // refused (the message shown, the focus moved).
    bool UpdateData(bool save);

    void OnDynamic();
    void OnTextFormat();
    void OnCodePage();

    [[nodiscard]] QWidget* Control(int id) const;
    void accept() override;
    void done(int result) override;

protected:
    bool OnInitDialog() override;

private:
    bool ReadUnsigned(QLineEdit* edit, std::uint32_t& value);
    bool CheckRange(std::uint32_t value, std::uint32_t low, std::uint32_t high, QWidget* focus);
    void Refuse(const std::string& text, QWidget* focus);

    QLineEdit* m_pGroupEdit = nullptr;
    QLineEdit* m_pLineEdit = nullptr;
    QLineEdit* m_pRecLenEdit = nullptr;
    CUpDownCtrl* m_pGroupSpin = nullptr;
    CUpDownCtrl* m_pLineSpin = nullptr;
    CUpDownCtrl* m_pRecLenSpin = nullptr;
    QCheckBox* m_pDynamic = nullptr;
    QRadioButton* m_pAscii = nullptr;
    QRadioButton* m_pEbcdic = nullptr;
    // One for each page of kEbcdicCodePages, in its order.
    QRadioButton* m_pCodePages[4] = {};
    CMessageSink* m_pSink = nullptr;
};
