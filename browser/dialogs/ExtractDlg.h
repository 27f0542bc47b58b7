#pragma once
// Extract File (template 151): what to take off the tape (the physical file
// of the current row, or a labeled data set by name), how to write it (raw
// bytes, records, or text lines from a code page), the record format
// (prefilled from the HDR2 label before the chosen file), whether to keep
// going past blocks that cannot be decompressed, and the output file (its
// name proposed from the data set name). Checks the choices on OK and, when
// they hold, leaves them in Request(). Wider or narrower, never taller; its
// place is kept under "ExtractDlg", the folder of the last output beside it.

#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "browser/dialogs/OutputFileField.h"
#include "dynamicwnd/cdxCDynamicDialog.h"
#include "tape/extract/ExtractRequest.h"

class CMessageSink;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CExtractDlg final : public cdxCDynamicHelpDialog {
public:
    static constexpr int kTemplateId = 151;
    static constexpr int kWhatGroupId = 1050;
    static constexpr int kPhysicalFileId = 1051;
    static constexpr int kDataSetId = 1052;
    static constexpr int kDataSetComboId = 1053;
    static constexpr int kHowGroupId = 1054;
    static constexpr int kRawId = 1055;
    static constexpr int kRecordsId = 1056;
    static constexpr int kTextId = 1057;
    static constexpr int kCodePageId = 1058;
    static constexpr int kStripId = 1059;
    static constexpr int kFormatGroupId = 1060;
    static constexpr int kFormatLabelId = 1061;
    static constexpr int kFormatId = 1062;
    static constexpr int kLreclLabelId = 1063;
    static constexpr int kLreclId = 1064;
    static constexpr int kBlksizeLabelId = 1065;
    static constexpr int kBlksizeId = 1066;
    static constexpr int kFormatSourceId = 1067;
    static constexpr int kKeepGoingId = 1068;
    static constexpr int kOutputLabelId = 1069;
    static constexpr int kOutputId = 1070;
    static constexpr int kBrowseId = 1071;
    static constexpr const char* kPlacementName = "ExtractDlg";
    // The folder of the last output file, beside the placement.
    static constexpr const char* kFolderKey = "ExtractDlg/Folder";

    using BrowseFunction = COutputFileField::BrowseFunction;
    using ReplaceQuestion = COutputFileField::ReplaceQuestion;

    // files: the tape's files (they must outlive the dialog); fileNumber: the
    // file of the current row; textCodePage: the page text is offered in
    // first; tapePath: the image, whose folder the output goes to when no
    // folder is remembered. sink shows what is wrong with the choices.
    CExtractDlg(QWidget* parent, CMessageSink& sink, const CTapeFiles& files, std::int32_t fileNumber,
                int textCodePage, const std::string& tapePath);

    // What OK accepted: the file (by number or data set), the output path
    // (local encoding) and the core's options.
    [[nodiscard]] const CExtractRequest& Request() const { return m_request; }
    // The file the controls currently choose (null when there is none).
    [[nodiscard]] const CTapeFile* ChosenFile() const;

    void SetBrowseFunction(BrowseFunction browse) { m_output.SetBrowseFunction(std::move(browse)); }
    void SetReplaceQuestion(ReplaceQuestion ask) { m_output.SetReplaceQuestion(std::move(ask)); }
    // The Browse button: the output name from the save dialog.
    void OnBrowse();

    // OK: checks the choices; stays open with a message when they do not hold.
    void accept() override;
    void done(int result) override;

    [[nodiscard]] QWidget* Control(int id) const;
    [[nodiscard]] QComboBox* DataSetCombo() const { return m_pDataSets; }
    [[nodiscard]] QComboBox* CodePageCombo() const { return m_pCodePage; }
    [[nodiscard]] QComboBox* FormatCombo() const { return m_pFormat; }
    [[nodiscard]] QLineEdit* LreclEdit() const { return m_pLrecl; }
    [[nodiscard]] QLineEdit* BlksizeEdit() const { return m_pBlksize; }
    [[nodiscard]] QLineEdit* OutputEdit() const { return m_pOutput; }
    [[nodiscard]] QRadioButton* Radio(int id) const;
    [[nodiscard]] QCheckBox* Check(int id) const;
    [[nodiscard]] QLabel* FormatSource() const { return m_pFormatSource; }
    [[nodiscard]] QPushButton* Button(int id) const;

protected:
    bool OnInitDialog() override;
    [[nodiscard]] const CDynamicMapEntry* GetDynamicMap() const override;

private:
    struct CDataSetEntry {
        const CTapeFile* file;
        CDataSetChoice choice;
    };

    void CreateControls();
    void FillChoices();
    // The chosen file changed: its label's format, a new proposed name.
    void OnFileChosen();
    void OnModeChanged();
    void UpdateControls();
    // Puts the proposed name in the output box unless the user typed another.
    void ProposeOutput();
    [[nodiscard]] EExtractMode Mode() const;
    [[nodiscard]] QString OutputPath() const;
    [[nodiscard]] bool Validate();
    void Complain(const std::string& text, QWidget* control);

    CMessageSink& m_sink;
    const CTapeFiles& m_files;
    std::int32_t m_nFileNumber;
    int m_nTextCodePage;
    std::string m_strTapePath;
    COutputFileField m_output;
    std::vector<CDataSetEntry> m_dataSets;
    CExtractRequest m_request;

    QRadioButton* m_pPhysical = nullptr;
    QRadioButton* m_pDataSet = nullptr;
    QComboBox* m_pDataSets = nullptr;
    QRadioButton* m_pRaw = nullptr;
    QRadioButton* m_pRecords = nullptr;
    QRadioButton* m_pText = nullptr;
    QComboBox* m_pCodePage = nullptr;
    QCheckBox* m_pStrip = nullptr;
    QComboBox* m_pFormat = nullptr;
    QLineEdit* m_pLrecl = nullptr;
    QLineEdit* m_pBlksize = nullptr;
    QLabel* m_pFormatSource = nullptr;
    QCheckBox* m_pKeepGoing = nullptr;
    QLineEdit* m_pOutput = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pHelp = nullptr;
};

// The data file a label file describes: the one after a header label file,
// else the one before (trailer labels); file itself when it is a data file;
// null when there is none.
[[nodiscard]] const CTapeFile* DataFileOfLabels(const CTapeFiles& files, const CTapeFile& file);
