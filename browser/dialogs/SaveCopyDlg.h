#pragma once
// Save Copy As (template 153): the output file (its name proposed from the
// image's, with the chosen format's extension, in the image's folder), the
// format to write, how its blocks are stored (compression, level, chunk
// size, as the format offers them), and whether the image is salvaged
// instead of copied whole. Checks the choices on OK and, when they hold,
// leaves them in Request(). Wider or narrower, never taller; its place is
// kept under "SaveCopyDlg".

#include <QString>

#include <functional>
#include <string>

#include "browser/dialogs/OutputFileField.h"
#include "dynamicwnd/cdxCDynamicDialog.h"
#include "tape/convert/TapeConvert.h"

class CMessageSink;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CSaveCopyDlg final : public cdxCDynamicHelpDialog {
public:
    static constexpr int kTemplateId = 153;
    static constexpr int kOutputLabelId = 1080;
    static constexpr int kOutputId = 1081;
    static constexpr int kBrowseId = 1082;
    static constexpr int kFormatGroupId = 1083;
    static constexpr int kFormatLabelId = 1084;
    static constexpr int kFormatId = 1085;
    static constexpr int kCompressionLabelId = 1086;
    static constexpr int kCompressionId = 1087;
    static constexpr int kLevelLabelId = 1088;
    static constexpr int kLevelId = 1089;
    static constexpr int kLevelNoteId = 1090;
    static constexpr int kChunkLabelId = 1091;
    static constexpr int kChunkId = 1092;
    static constexpr int kChunkNoteId = 1093;
    static constexpr int kSalvageGroupId = 1094;
    static constexpr int kSalvageId = 1095;
    static constexpr int kSalvageNoteId = 1096;
    static constexpr int kKeepUndecodableId = 1097;
    static constexpr const char* kPlacementName = "SaveCopyDlg";

    using BrowseFunction = COutputFileField::BrowseFunction;
    using ReplaceQuestion = COutputFileField::ReplaceQuestion;

    // tapePath: the open image (local encoding), whose name and folder the
    // proposed output takes; salvage: the salvage box starts checked. sink
    // shows what is wrong with the choices.
    CSaveCopyDlg(QWidget* parent, CMessageSink& sink, const std::string& tapePath, bool salvage = false);

    // What OK accepted: the output path (local encoding), the options and
    // the salvage choices.
    [[nodiscard]] const CConvertRequest& Request() const { return m_request; }
    // The target the Format box chooses.
    [[nodiscard]] const CConvertTarget& ChosenTarget() const;
    // The name proposed for target: the image's name with the target's
    // extension ("-copy" added when that is the image's own name).
    [[nodiscard]] QString ProposedOutput(const CConvertTarget& target) const;

    void SetBrowseFunction(BrowseFunction browse) { m_output.SetBrowseFunction(std::move(browse)); }
    void SetReplaceQuestion(ReplaceQuestion ask) { m_output.SetReplaceQuestion(std::move(ask)); }
    // The Browse button: the output name from the save dialog.
    void OnBrowse();

    // OK: checks the choices; stays open with a message when they do not hold.
    void accept() override;
    void done(int result) override;

    [[nodiscard]] QWidget* Control(int id) const;
    [[nodiscard]] QLineEdit* OutputEdit() const { return m_pOutput; }
    [[nodiscard]] QComboBox* FormatCombo() const { return m_pFormat; }
    [[nodiscard]] QComboBox* CompressionCombo() const { return m_pCompression; }
    [[nodiscard]] QSpinBox* LevelSpin() const { return m_pLevel; }
    [[nodiscard]] QSpinBox* ChunkSpin() const { return m_pChunk; }
    [[nodiscard]] QLabel* LevelNote() const { return m_pLevelNote; }
    [[nodiscard]] QCheckBox* SalvageCheck() const { return m_pSalvage; }
    [[nodiscard]] QCheckBox* KeepUndecodableCheck() const { return m_pKeepUndecodable; }

    // The extension a target's images usually have: ".aws", ".het", ".fkt", ".tap".
    [[nodiscard]] static QString TargetExtension(const CConvertTarget& target);

protected:
    bool OnInitDialog() override;
    [[nodiscard]] const CDynamicMapEntry* GetDynamicMap() const override;

private:
    void CreateControls();
    void OnFormatChosen();
    void OnCompressionChosen();
    void UpdateControls();
    // Puts the proposed name in the output box unless the user typed another.
    void ProposeOutput();
    [[nodiscard]] const CConvertCompression& ChosenCompression() const;
    [[nodiscard]] QString OutputPath() const;
    [[nodiscard]] bool Validate();
    void Complain(const std::string& text, QWidget* control);

    CMessageSink& m_sink;
    std::string m_strTapePath;
    bool m_bSalvage;
    COutputFileField m_output;
    CConvertRequest m_request;

    QLineEdit* m_pOutput = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QComboBox* m_pFormat = nullptr;
    QComboBox* m_pCompression = nullptr;
    QSpinBox* m_pLevel = nullptr;
    QLabel* m_pLevelNote = nullptr;
    QSpinBox* m_pChunk = nullptr;
    QCheckBox* m_pSalvage = nullptr;
    QCheckBox* m_pKeepUndecodable = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pHelp = nullptr;
};
