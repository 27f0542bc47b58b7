#pragma once
// CMyHexEditView: the right-hand pane. Shows the bytes of the block chosen in
// the block list through its CHexEdit, as hex and text or as text alone, in
// ASCII or EBCDIC; owns the display settings, keeps them in the settings
// store, and cuts text copied in text-only mode into record-length lines.

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "browser/settings/DataViewSettings.h"
#include "utility/widgets/HexEdit.h"

class COrdavisDoc;
class CMessageSink;

class CMyHexEditView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kControlId = 1001;
    static constexpr int kRecordLineBreakLen = 2;  // "\r\n"

    // Reads the settings, creates the control and enters itself as the
    // document's data view.
    CMyHexEditView(COrdavisDoc* doc, QWidget* parent = nullptr);
    // Saves the settings before the control goes.
    ~CMyHexEditView() override;
    CMyHexEditView(const CMyHexEditView&) = delete;
    CMyHexEditView& operator=(const CMyHexEditView&) = delete;

    // Shows the block that begins at chunk, or nothing for -1.
    void ShowBlock(int chunk);

    // Where the list view's commands that this pane passes on go (Go To).
    void SetListCommands(std::function<bool(int)> handle, std::function<bool(int)> enabled)
    {
        m_listHandle = std::move(handle);
        m_listEnabled = std::move(enabled);
    }

    // Commands the frame forwards to this pane.
    bool HandleCommand(int id);
    [[nodiscard]] bool IsCommandEnabled(int id) const;
    [[nodiscard]] bool IsCommandChecked(int id) const;

    // Operations for the list view, Find, printing and Display Format.
    void SetFocusArea(int area);
    // Copies the selected bytes into a new array; false (null, 0) when
    // nothing is selected.
    bool GetSelectedBytes(std::unique_ptr<std::uint8_t[]>& bytes, std::int64_t& length) const;
    [[nodiscard]] int GetCaretArea() const;
    [[nodiscard]] bool HasSelection() const;
    [[nodiscard]] bool HoldsBytes() const { return !m_hexEdit->IsEmpty(); }
    void Copy();
    void SelectAll();

    void SetAsciiMode();
    void SetEbcdicMode();
    void SetViewHex(bool on);
    void SetBytesPerGroup(int n);
    void SetBytesPerLine(int n);
    void SetDynamicBPR(bool on);

    void LoadSettings();
    void SaveSettings() const;

    // Display Format and Display Font (MyHexEditViewFormat.cpp). Range
    // messages of the dialog go to rangeMessages (null: message boxes).
    void OnDisplayFormat(CMessageSink* rangeMessages = nullptr);
    void OnDisplayFont();

    [[nodiscard]] const CDataViewSettings& Settings() const { return m_set; }
    [[nodiscard]] bool IsEbcdicMode() const { return m_set.m_bEBCDICMode != 0; }
    [[nodiscard]] bool IsViewHex() const { return m_set.m_bViewHex != 0; }
    [[nodiscard]] CHexEdit* HexEdit() const { return m_hexEdit; }
    // The pane's width for a whole line at the stored bytes per line.
    [[nodiscard]] int WidthForOneLine() const;
    [[nodiscard]] const QFont& DisplayFont() const { return m_logFont; }

signals:
    // Enable or check answers may have changed.
    void StateChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyInitialFormat();
    void RefreshFormat();
    void ApplyDisplayFont();
    // The end of every setting operation: apply, repaint, read back, save.
    void FinishSetting();
    [[nodiscard]] bool TapeLoaded() const;
    [[nodiscard]] bool FocusInside() const;
    // The document's code pages, asked each time: Display Format changes
    // the EBCDIC one there.
    [[nodiscard]] int AsciiCodePage() const;
    [[nodiscard]] int EbcdicCodePage() const;

    COrdavisDoc* m_pDoc;
    CDataViewSettings m_set;
    QFont m_logFont;
    CHexEdit* m_hexEdit = nullptr;
    HEXEDITFMT m_fmt;
    int m_nAux = 3;
    QColor m_crText;
    QColor m_crBack;
    QColor m_crSelText;
    QColor m_crSelBack;
    std::function<bool(int)> m_listHandle;
    std::function<bool(int)> m_listEnabled;
};
