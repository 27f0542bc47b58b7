/*
 * Collects the choices for saving a copy of the open tape image (output file, format, compression
 * and level, chunk size, salvage) and turns them into a CConvertRequest. The constructor builds
 * the controls and hands the output edit, a file chooser and a replace question to m_output.
 * OnInitDialog sets the output folder and the salvage box, then calls OnFormatChosen.
 * OnFormatChosen refills the compression list, then calls OnCompressionChosen, which sets the
 * level box and calls UpdateControls, and then proposes an output name. accept calls Validate,
 * which checks the options, lets m_output check the path and fills m_request; done stores the
 * window placement.
 */
#include "browser/dialogs/SaveCopyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <filesystem>

#include "browser/ui/LocalNames.h"
#include "browser/ui/ModalDialog.h"
#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "tape/doc/MessageSink.h"

namespace {

// Size of the dialog in dialog units, converted by SizeFromTemplate in the constructor.
constexpr int kCx = 290;
constexpr int kCy = 196;

// Wider, the output box, the format list, the notes and the groups stretch;
// Browse and the buttons keep to the right.
const CDynamicMapEntry kSaveCopyMap[] = {
    {2, CSaveCopyDlg::kOutputId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kBrowseId, dynMove, dynNone, 0, 0},
    {2, CSaveCopyDlg::kFormatGroupId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kFormatId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kLevelNoteId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kChunkNoteId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kSalvageGroupId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kSalvageId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kSalvageNoteId, dynStretch, dynNone, 0, 0},
    {2, CSaveCopyDlg::kKeepUndecodableId, dynStretch, dynNone, 0, 0},
    {2, IDOK, dynMove, dynNone, 0, 0},
    {2, IDCANCEL, dynMove, dynNone, 0, 0},
    {2, IDHELP, dynMove, dynNone, 0, 0},
    {0, 0, 0, 0, 0, 0},
};

// The length is passed, so the view needs no terminating null, and each byte becomes one
// character.
QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The names "faketape" and "simh" get their own extensions; any other target uses its name, so a
// target named "het" gives ".het".
QString CSaveCopyDlg::TargetExtension(const CConvertTarget& target)
{
    if (target.name == "faketape")
        return QStringLiteral(".fkt");
    if (target.name == "simh")
        return QStringLiteral(".tap");
    return QStringLiteral(".") + Latin1(target.name);
}

// CreateControls must run before m_output.SetEdit, because it creates m_pOutput; until then the
// pointer is null.
CSaveCopyDlg::CSaveCopyDlg(QWidget* parent, CMessageSink& sink, const std::string& tapePath, bool salvage)
    : cdxCDynamicHelpDialog(kTemplateId, parent, fdAll, flSizeIcon),
      m_sink(sink),
      m_strTapePath(tapePath),
      m_bSalvage(salvage),
      m_output(sink, tapePath)
{
    setWindowTitle(QStringLiteral("Save Copy As"));
    SizeFromTemplate(this, kCx, kCy);
    CreateControls();
    m_output.SetEdit(m_pOutput);
    // DontConfirmOverwrite stops the file chooser from asking about an existing file, so replacing
    // is asked only once, by the question set below.
    m_output.SetBrowseFunction([](QWidget* owner, const QString& proposed) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Save Copy As"), proposed,
                                            QStringLiteral("Tape Images (*.aws *.het *.fkt *.tap);;All Files (*)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    });
    // The question runs as every modal dialog does, so that it can be answered
    // in tests too.
    m_output.SetReplaceQuestion([](QWidget* owner, const QString& question) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Save Copy As"), question,
                        QMessageBox::Yes | QMessageBox::No, owner);
        // With No as the default button, a stray Enter keeps the existing file.
        box.setDefaultButton(QMessageBox::No);
        return DoModal(box) == QMessageBox::Yes;
    });
}

void CSaveCopyDlg::CreateControls()
{
    // Created in the order Tab visits them.
    auto* outputLabel = new QLabel(QStringLiteral("&Output file:"), this);
    PlaceFromTemplate(outputLabel, kOutputLabelId, 7, 9, 50, 8);
    m_pOutput = new QLineEdit(this);
    PlaceFromTemplate(m_pOutput, kOutputId, 60, 7, 169, 14);
    outputLabel->setBuddy(m_pOutput);
    m_pBrowse = new QPushButton(QStringLiteral("Bro&wse..."), this);
    m_pBrowse->setAutoDefault(false);
    PlaceFromTemplate(m_pBrowse, kBrowseId, 233, 7, 50, 14);

    auto* format = new QGroupBox(QStringLiteral("New image"), this);
    PlaceFromTemplate(format, kFormatGroupId, 7, 27, 276, 82);
    auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    PlaceFromTemplate(formatLabel, kFormatLabelId, 13, 42, 50, 8);
    m_pFormat = new QComboBox(this);
    // Each item shows the description and carries the name as data. Items are added in
    // ConvertTargets order, so the combo index is the index into ConvertTargets that ChosenTarget
    // relies on.
    for (const CConvertTarget& target : ConvertTargets())
        m_pFormat->addItem(Latin1(target.description), Latin1(target.name));
    PlaceFromTemplate(m_pFormat, kFormatId, 66, 40, 211, 14);
    formatLabel->setBuddy(m_pFormat);
    auto* compressionLabel = new QLabel(QStringLiteral("&Compression:"), this);
    PlaceFromTemplate(compressionLabel, kCompressionLabelId, 13, 59, 50, 8);
    m_pCompression = new QComboBox(this);
    PlaceFromTemplate(m_pCompression, kCompressionId, 66, 57, 70, 14);
    compressionLabel->setBuddy(m_pCompression);
    auto* levelLabel = new QLabel(QStringLiteral("&Level:"), this);
    PlaceFromTemplate(levelLabel, kLevelLabelId, 13, 76, 50, 8);
    m_pLevel = new QSpinBox(this);
    PlaceFromTemplate(m_pLevel, kLevelId, 66, 74, 44, 14);
    levelLabel->setBuddy(m_pLevel);
    m_pLevelNote = new QLabel(this);
    PlaceFromTemplate(m_pLevelNote, kLevelNoteId, 114, 76, 163, 8);
    auto* chunkLabel = new QLabel(QStringLiteral("C&hunk size:"), this);
    PlaceFromTemplate(chunkLabel, kChunkLabelId, 13, 93, 50, 8);
    m_pChunk = new QSpinBox(this);
    // The chunk size ranges from 1 to kMaxChunkData and starts at the largest value.
    m_pChunk->setRange(1, static_cast<int>(tapewrite::kMaxChunkData));
    m_pChunk->setValue(static_cast<int>(tapewrite::kMaxChunkData));
    PlaceFromTemplate(m_pChunk, kChunkId, 66, 91, 44, 14);
    chunkLabel->setBuddy(m_pChunk);
    auto* chunkNote = new QLabel(QStringLiteral("bytes at most in one chunk (1 to %1)").arg(tapewrite::kMaxChunkData),
                                 this);
    PlaceFromTemplate(chunkNote, kChunkNoteId, 114, 93, 163, 8);

    auto* salvage = new QGroupBox(QStringLiteral("Damaged image"), this);
    PlaceFromTemplate(salvage, kSalvageGroupId, 7, 113, 276, 56);
    m_pSalvage = new QCheckBox(QStringLiteral("&Salvage a damaged image"), this);
    PlaceFromTemplate(m_pSalvage, kSalvageId, 13, 125, 264, 10);
    auto* salvageNote = new QLabel(QStringLiteral("Writes every block and tapemark that can be proven whole and "
                                                  "skips the damaged bytes; each gap is listed afterwards."),
                                   this);
    salvageNote->setWordWrap(true);
    PlaceFromTemplate(salvageNote, kSalvageNoteId, 25, 136, 252, 17);
    m_pKeepUndecodable = new QCheckBox(QStringLiteral("&Keep blocks that cannot be decompressed, as stored"), this);
    PlaceFromTemplate(m_pKeepUndecodable, kKeepUndecodableId, 25, 155, 252, 10);

    m_pOk = new QPushButton(QStringLiteral("Save"), this);
    m_pOk->setDefault(true);
    PlaceFromTemplate(m_pOk, IDOK, 123, 176, 50, 14);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceFromTemplate(m_pCancel, IDCANCEL, 178, 176, 50, 14);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    PlaceFromTemplate(m_pHelp, IDHELP, 233, 176, 50, 14);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // The lambdas ignore the new index and read the current selection through ChosenTarget and
    // ChosenCompression.
    connect(m_pFormat, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { OnFormatChosen(); });
    connect(m_pCompression, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { OnCompressionChosen(); });
    connect(m_pSalvage, &QCheckBox::toggled, this, [this] { UpdateControls(); });
}

const CDynamicMapEntry* CSaveCopyDlg::GetDynamicMap() const
{
    return kSaveCopyMap;
}

bool CSaveCopyDlg::OnInitDialog()
{
    setWindowIcon(QApplication::windowIcon());
    cdxCDynamicHelpDialog::OnInitDialog();

    // The copy goes beside the image unless the user names another folder.
    m_output.SetFolder(QFileInfo(DecodeLocalName(m_strTapePath)).absolutePath());
    // The compression list is still empty here, and OnFormatChosen fills it. UpdateControls also
    // reads the salvage box, so the box is set first.
    m_pSalvage->setChecked(m_bSalvage);
    OnFormatChosen();

    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
    // The height is fixed below, so a maximised placement is dropped and the dialog opens normal.
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    // Only the width gives the path and the descriptions more room.
    setFixedHeight(height());
    m_pOutput->setFocus();
    return true;
}

const CConvertTarget& CSaveCopyDlg::ChosenTarget() const
{
    // An index of -1 (empty combo) or one past the list falls back to the first target, so
    // ConvertTargets must not be empty.
    const std::span<const CConvertTarget> targets = ConvertTargets();
    const int index = m_pFormat->currentIndex();
    return targets[index >= 0 && static_cast<std::size_t>(index) < targets.size() ? static_cast<std::size_t>(index)
                                                                                   : 0];
}

const CConvertCompression& CSaveCopyDlg::ChosenCompression() const
{
    // The compression list is rebuilt for each target, so its indices match
    // ChosenTarget().compressions; a bad index falls back to entry 0.
    const std::span<const CConvertCompression> compressions = ChosenTarget().compressions;
    const int index = m_pCompression->currentIndex();
    return compressions[index >= 0 && static_cast<std::size_t>(index) < compressions.size()
                            ? static_cast<std::size_t>(index)
                            : 0];
}

void CSaveCopyDlg::OnFormatChosen()
{
    const CConvertTarget& target = ChosenTarget();
    {
        // Clearing and refilling would fire currentIndexChanged several times mid-rebuild. The
        // blocker silences those signals, and OnCompressionChosen is called once afterwards.
        const QSignalBlocker quiet(m_pCompression);
        m_pCompression->clear();
        for (const CConvertCompression& compression : target.compressions)
            m_pCompression->addItem(Latin1(compression.name));
        m_pCompression->setCurrentIndex(0);
    }
    OnCompressionChosen();
    ProposeOutput();
}

void CSaveCopyDlg::OnCompressionChosen()
{
    const CConvertCompression& compression = ChosenCompression();
    // A lowLevel of 0 marks a compression without levels. For example, low 1, high 9 and default 6
    // give the note "1 to 9 (default 6)".
    if (compression.lowLevel != 0) {
        // The special text shows whenever the value equals the minimum, so it is cleared before a
        // real range is set.
        m_pLevel->setSpecialValueText(QString());
        m_pLevel->setRange(compression.lowLevel, compression.highLevel);
        m_pLevel->setValue(compression.defaultLevel);
        m_pLevelNote->setText(QStringLiteral("%1 to %2 (default %3)")
                                  .arg(compression.lowLevel)
                                  .arg(compression.highLevel)
                                  .arg(compression.defaultLevel));
    } else {
        // No level to choose: the box shows a dash instead of a number.
        m_pLevel->setRange(0, 0);
        // With the range 0..0 the value always equals the minimum, so the box shows "-".
        m_pLevel->setSpecialValueText(QStringLiteral("-"));
        m_pLevel->setValue(0);
        m_pLevelNote->setText(QStringLiteral("none for this compression"));
    }
    UpdateControls();
}

void CSaveCopyDlg::UpdateControls()
{
    const CConvertTarget& target = ChosenTarget();
    const bool levels = ChosenCompression().lowLevel != 0;
    // A target with a single compression offers no choice, so the list and its label are disabled.
    m_pCompression->setEnabled(target.compressions.size() > 1);
    GetDlgItem(this, kCompressionLabelId)->setEnabled(target.compressions.size() > 1);
    for (const int id : {kLevelLabelId, kLevelId, kLevelNoteId})
        GetDlgItem(this, id)->setEnabled(levels);
    for (const int id : {kChunkLabelId, kChunkId, kChunkNoteId})
        GetDlgItem(this, id)->setEnabled(target.chunked);
    // The keep-undecodable box matters only when salvaging; Validate also ignores it otherwise.
    m_pKeepUndecodable->setEnabled(m_pSalvage->isChecked());
}

QString CSaveCopyDlg::ProposedOutput(const CConvertTarget& target) const
{
    const QFileInfo image(DecodeLocalName(m_strTapePath));
    // Before m_output has a folder, the image's own folder is used.
    const QString folder = m_output.Folder().isEmpty() ? image.absolutePath() : m_output.Folder();
    // completeBaseName drops only the last suffix, so "reel.01.aws" gives "reel.01". An image name
    // without a base gives "tape".
    const QString base = image.completeBaseName().isEmpty() ? QStringLiteral("tape") : image.completeBaseName();
    QString proposed = QDir(folder).filePath(base + TargetExtension(target));
    // The image's own name would be refused: propose a copy beside it.
    std::error_code ec;
    // Either test can catch the image itself: the path strings, or the file system through
    // equivalent. equivalent reports false with ec set when a file is missing. For example, image
    // "a.tap" with the simh target gives "a-copy.tap".
    if (QFileInfo(proposed).absoluteFilePath() == image.absoluteFilePath() ||
        std::filesystem::equivalent(EncodeLocalName(proposed), m_strTapePath, ec))
        proposed = QDir(folder).filePath(base + QStringLiteral("-copy") + TargetExtension(target));
    return proposed;
}

void CSaveCopyDlg::ProposeOutput() { m_output.Propose(ProposedOutput(ChosenTarget())); }

QString CSaveCopyDlg::OutputPath() const { return m_output.Path(); }

void CSaveCopyDlg::OnBrowse() { m_output.Browse(this); }

void CSaveCopyDlg::Complain(const std::string& text, QWidget* control) { ComplainAbout(m_sink, text, control); }

bool CSaveCopyDlg::Validate()
{
    CConvertOptions options;
    options.target = &ChosenTarget();
    options.compression = &ChosenCompression();
    // Without levels the level is 0; an unchunked target gets the largest chunk size whatever the
    // spin box shows.
    options.level = options.compression->lowLevel != 0 ? m_pLevel->value() : 0;
    options.maxChunk = options.target->chunked ? static_cast<std::size_t>(m_pChunk->value()) : tapewrite::kMaxChunkData;
    // An empty problem string means the options fit. Otherwise the message names the problem and
    // points at the format list.
    if (const std::string problem = CheckConvertOptions(options); !problem.empty()) {
        Complain("These choices do not go together: " + problem + ".", m_pFormat);
        return false;
    }

    // The open image is let through unasked: the copy refuses it in its own words.
    const std::optional<bool> replace = m_output.Check(this, COutputFileField::EImage::LeaveToWork);
    if (!replace)
        return false;

    // Starting from a fresh request keeps no field from an earlier, refused attempt.
    m_request = CConvertRequest();
    m_request.options = options;
    m_request.output = EncodeLocalName(OutputPath());
    m_request.replaceExisting = *replace;
    m_request.salvage = m_pSalvage->isChecked();
    // The box keeps its check while disabled, so the salvage flag gates it here too.
    m_request.keepUndecodable = m_request.salvage && m_pKeepUndecodable->isChecked();
    return true;
}

void CSaveCopyDlg::accept()
{
    InitDialog();
    // On a refused choice the dialog stays open so the user can correct it.
    if (!Validate())
        return;
    cdxCDynamicHelpDialog::accept();
}

void CSaveCopyDlg::done(int result)
{
    // Placement is stored only once the dialog has been initialised, whatever the result.
    if (IsInitialized())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    cdxCDynamicHelpDialog::done(result);
}

// Looks up a child control by its template id, as GetDlgItem does for UpdateControls.
QWidget* CSaveCopyDlg::Control(int id) const
{
    return GetDlgItem(this, id);
}
