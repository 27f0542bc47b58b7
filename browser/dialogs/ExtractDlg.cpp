/*
 * Lets the user pick a tape file or labeled data set, a write mode, a record format and an output
 * path, then turns those choices into an extract request. The constructor builds the controls and
 * connects the output field to its edit, save dialog and replace question. OnInitDialog picks a
 * folder, fills the choices, then restores placement and fixes the height. Radio and combo signals
 * then route through OnFileChosen or OnModeChanged, which both re-propose the output name and
 * re-enable controls. accept runs Validate, which converts the controls into CExtractOptions,
 * checks the output file and fills m_request; only on success is the output folder remembered.
 */
#include "browser/dialogs/ExtractDlg.h"

#include <QApplication>
#include <QButtonGroup>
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
#include <QRadioButton>
#include <QSettings>

#include <algorithm>
#include <filesystem>
#include <map>

#include "browser/ui/LocalNames.h"
#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "tape/doc/MessageSink.h"
#include "utility/CodePage.h"

namespace {

// These are the dialog's size in template units, converted by SizeFromTemplate.
constexpr int kCx = 290;
constexpr int kCy = 196;

// Wider, the two middle groups share the change; the output box stretches
// and the buttons keep to the right.
const CDynamicMapEntry kExtractMap[] = {
    {2, CExtractDlg::kWhatGroupId, dynStretch, dynNone, 0, 0},
    {2, CExtractDlg::kPhysicalFileId, dynStretch, dynNone, 0, 0},
    {2, CExtractDlg::kDataSetComboId, dynStretch, dynNone, 0, 0},
    {1, CExtractDlg::kHowGroupId, 0, 0, 50, 0},
    {1, CExtractDlg::kCodePageId, 0, 0, 50, 0},
    {1, CExtractDlg::kFormatGroupId, 50, 0, 100, 0},
    {1, CExtractDlg::kFormatLabelId, 50, 0, 50, 0},
    {1, CExtractDlg::kFormatId, 50, 0, 100, 0},
    {1, CExtractDlg::kLreclLabelId, 50, 0, 50, 0},
    {1, CExtractDlg::kLreclId, 50, 0, 100, 0},
    {1, CExtractDlg::kBlksizeLabelId, 50, 0, 50, 0},
    {1, CExtractDlg::kBlksizeId, 50, 0, 100, 0},
    {1, CExtractDlg::kFormatSourceId, 50, 0, 100, 0},
    {2, CExtractDlg::kKeepGoingId, dynStretch, dynNone, 0, 0},
    {2, CExtractDlg::kOutputId, dynStretch, dynNone, 0, 0},
    {2, CExtractDlg::kBrowseId, dynMove, dynNone, 0, 0},
    {2, IDOK, dynMove, dynNone, 0, 0},
    {2, IDCANCEL, dynMove, dynNone, 0, 0},
    {2, IDHELP, dynMove, dynNone, 0, 0},
    {0, 0, 0, 0, 0, 0},
};

// OnFileChosen finds entries by text, not index, so this order only affects what the list shows. A
// label's format missing from the list is appended to the combo.
constexpr const char* kFormatNames[] = {"F", "FB", "FBS", "V", "VB", "VBS", "U"};

// Zero shows as an empty box. Validate skips empty boxes, so the length stays unset: lrecl 80
// gives "80", and 0 gives "".
QString Digits(std::uint32_t value)
{
    return value == 0 ? QString() : QString::number(value);
}

// Trimming lets " 80 " parse, and makes a box of spaces count as empty.
std::string TrimmedText(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

}  // namespace

// This tries the next file first, then the previous one. For example, with labels at 1 and 3 and
// data at 2, file 1 finds 2 as the next file. File 3 finds 4 missing or a label file, so it falls
// back to 2.
const CTapeFile* DataFileOfLabels(const CTapeFiles& files, const CTapeFile& file)
{
    if (!file.isLabelFile)
        return &file;
    const CTapeFile* next = files.ByNumber(file.number + 1);
    if (next != nullptr && !next->isLabelFile)
        return next;
    const CTapeFile* previous = files.ByNumber(file.number - 1);
    if (previous != nullptr && !previous->isLabelFile)
        return previous;
    return nullptr;
}

// m_files is held by reference, so the tape's files must outlive the dialog. CreateControls must
// run before SetEdit, because m_pOutput is null until then.
CExtractDlg::CExtractDlg(QWidget* parent, CMessageSink& sink, const CTapeFiles& files, std::int32_t fileNumber,
                         int textCodePage, const std::string& tapePath)
    : cdxCDynamicHelpDialog(kTemplateId, parent, fdAll, flSizeIcon),
      m_sink(sink),
      m_files(files),
      m_nFileNumber(fileNumber),
      m_nTextCodePage(textCodePage),
      m_strTapePath(tapePath),
      m_output(sink, tapePath)
{
    setWindowTitle(QStringLiteral("Extract File"));
    SizeFromTemplate(this, kCx, kCy);
    CreateControls();
    m_output.SetEdit(m_pOutput);
    // These defaults are interactive. SetBrowseFunction and SetReplaceQuestion can replace them
    // after construction.
    m_output.SetBrowseFunction([](QWidget* owner, const QString& proposed) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Extract File"), proposed,
                                            QStringLiteral("All Files (*)"));
    });
    m_output.SetReplaceQuestion([](QWidget* owner, const QString& question) {
        return QMessageBox::question(owner, QStringLiteral("Extract File"), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    });
}

// All radios share the dialog as parent, so without the two QButtonGroups all five would be
// mutually exclusive as one set. The groups split them into a What pair and a How trio.
void CExtractDlg::CreateControls()
{
    // Created in the order Tab visits them.
    auto* what = new QGroupBox(QStringLiteral("What"), this);
    PlaceFromTemplate(what, kWhatGroupId, 7, 5, 276, 44);
    m_pPhysical = new QRadioButton(this);
    PlaceFromTemplate(m_pPhysical, kPhysicalFileId, 13, 17, 264, 10);
    m_pDataSet = new QRadioButton(QStringLiteral("&Labeled data set:"), this);
    PlaceFromTemplate(m_pDataSet, kDataSetId, 13, 32, 78, 10);
    m_pDataSets = new QComboBox(this);
    // combobox-popup: 0 makes the popup a scrolling list, bounded by setMaxVisibleItems, instead
    // of a screen-high menu.
    m_pDataSets->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    m_pDataSets->setMaxVisibleItems(30);
    PlaceFromTemplate(m_pDataSets, kDataSetComboId, 93, 30, 184, 14);
    auto* whatGroup = new QButtonGroup(this);
    whatGroup->addButton(m_pPhysical);
    whatGroup->addButton(m_pDataSet);

    auto* how = new QGroupBox(QStringLiteral("How"), this);
    PlaceFromTemplate(how, kHowGroupId, 7, 53, 136, 78);
    m_pRaw = new QRadioButton(QStringLiteral("&Raw: the blocks' bytes"), this);
    PlaceFromTemplate(m_pRaw, kRawId, 13, 65, 126, 10);
    m_pRecords = new QRadioButton(QStringLiteral("R&ecords, deblocked"), this);
    PlaceFromTemplate(m_pRecords, kRecordsId, 13, 78, 126, 10);
    m_pText = new QRadioButton(QStringLiteral("Te&xt lines from code page:"), this);
    PlaceFromTemplate(m_pText, kTextId, 13, 91, 126, 10);
    m_pCodePage = new QComboBox(this);
    // Each item's data holds the page number. FillChoices matches m_nTextCodePage against it, and
    // Validate reads it back with currentData.
    for (const CCodePageName& name : kTextCodePages)
        m_pCodePage->addItem(QStringLiteral("%1 (%2)").arg(name.page).arg(QString::fromLatin1(name.description)),
                             name.page);
    PlaceFromTemplate(m_pCodePage, kCodePageId, 25, 102, 112, 14);
    m_pStrip = new QCheckBox(QStringLiteral("&Strip trailing blanks"), this);
    PlaceFromTemplate(m_pStrip, kStripId, 25, 118, 112, 10);
    auto* howGroup = new QButtonGroup(this);
    for (QRadioButton* radio : {m_pRaw, m_pRecords, m_pText})
        howGroup->addButton(radio);

    auto* format = new QGroupBox(QStringLiteral("Record format"), this);
    PlaceFromTemplate(format, kFormatGroupId, 148, 53, 135, 78);
    auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    PlaceFromTemplate(formatLabel, kFormatLabelId, 154, 67, 40, 8);
    m_pFormat = new QComboBox(this);
    for (const char* name : kFormatNames)
        m_pFormat->addItem(QString::fromLatin1(name));
    PlaceFromTemplate(m_pFormat, kFormatId, 196, 65, 81, 14);
    formatLabel->setBuddy(m_pFormat);
    auto* lreclLabel = new QLabel(QStringLiteral("LRE&CL:"), this);
    PlaceFromTemplate(lreclLabel, kLreclLabelId, 154, 84, 40, 8);
    m_pLrecl = new QLineEdit(this);
    PlaceFromTemplate(m_pLrecl, kLreclId, 196, 82, 81, 13);
    lreclLabel->setBuddy(m_pLrecl);
    auto* blksizeLabel = new QLabel(QStringLiteral("&BLKSIZE:"), this);
    PlaceFromTemplate(blksizeLabel, kBlksizeLabelId, 154, 100, 40, 8);
    m_pBlksize = new QLineEdit(this);
    PlaceFromTemplate(m_pBlksize, kBlksizeId, 196, 98, 81, 13);
    blksizeLabel->setBuddy(m_pBlksize);
    m_pFormatSource = new QLabel(this);
    m_pFormatSource->setWordWrap(true);
    PlaceFromTemplate(m_pFormatSource, kFormatSourceId, 154, 114, 123, 16);

    m_pKeepGoing = new QCheckBox(QStringLiteral("&Keep going past blocks that cannot be decompressed"), this);
    PlaceFromTemplate(m_pKeepGoing, kKeepGoingId, 7, 137, 276, 10);

    auto* outputLabel = new QLabel(QStringLiteral("&Output file:"), this);
    PlaceFromTemplate(outputLabel, kOutputLabelId, 7, 155, 44, 8);
    m_pOutput = new QLineEdit(this);
    PlaceFromTemplate(m_pOutput, kOutputId, 52, 153, 177, 14);
    outputLabel->setBuddy(m_pOutput);
    m_pBrowse = new QPushButton(QStringLiteral("Bro&wse..."), this);
    // A focused auto-default button would take Enter; turning that off keeps Enter on Extract even
    // after Browse had focus.
    m_pBrowse->setAutoDefault(false);
    PlaceFromTemplate(m_pBrowse, kBrowseId, 233, 153, 50, 14);

    m_pOk = new QPushButton(QStringLiteral("Extract"), this);
    m_pOk->setDefault(true);
    PlaceFromTemplate(m_pOk, IDOK, 123, 175, 50, 14);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceFromTemplate(m_pCancel, IDCANCEL, 178, 175, 50, 14);
    m_pHelp = new QPushButton(QStringLiteral("Help"), this);
    PlaceFromTemplate(m_pHelp, IDHELP, 233, 175, 50, 14);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // buttonToggled fires for the button turned off and for the one turned on. Filtering on "on"
    // runs the handler once per switch.
    connect(whatGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            OnFileChosen();
    });
    // A new combo selection matters only while the data set radio is chosen; otherwise the
    // physical file stays chosen.
    connect(m_pDataSets, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (m_pDataSet->isChecked())
            OnFileChosen();
    });
    connect(howGroup, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on)
            OnModeChanged();
    });
}

const CDynamicMapEntry* CExtractDlg::GetDynamicMap() const
{
    return kExtractMap;
}

void CExtractDlg::FillChoices()
{
    const CTapeFile* current = m_files.ByNumber(m_nFileNumber);
    // For example, file 5 named "A.B" shows as "&This physical file: File 5 (A.B)".
    QString physical = QStringLiteral("&This physical file: File %1").arg(m_nFileNumber);
    if (current != nullptr && !current->dataSetName.empty())
        physical += QStringLiteral(" (%1)").arg(QString::fromLatin1(current->dataSetName.c_str()));
    else if (current != nullptr && current->isLabelFile)
        physical += QStringLiteral(" (labels)");
    m_pPhysical->setText(physical);

    // Data sets of one name are told apart as --dataset tells them: NAME#K.
    std::map<std::string, int> seen;
    const CTapeFile* labeled = current != nullptr ? DataFileOfLabels(m_files, *current) : nullptr;
    int preselected = -1;
    for (const CTapeFile* file : m_files.DataFiles()) {
        if (file->dataSetName.empty())
            continue;
        // k counts earlier uses of the name: the first "X" stays "X", and the second becomes
        // "X#2". The pair (name, k) is kept as the choice for the request.
        const int k = ++seen[file->dataSetName];
        std::string entry = file->dataSetName;
        if (k > 1)
            entry += "#" + std::to_string(k);
        // The vector and the combo grow together, so the vector's size before the push is this
        // entry's combo index.
        if (file == labeled)
            preselected = static_cast<int>(m_dataSets.size());
        m_dataSets.push_back({file, {file->dataSetName, k}});
        m_pDataSets->addItem(QStringLiteral("%1 (file %2)").arg(QString::fromLatin1(entry.c_str())).arg(file->number));
    }
    const bool hasDataSets = !m_dataSets.empty();
    m_pDataSet->setEnabled(hasDataSets);
    m_pDataSets->setEnabled(hasDataSets);
    // With no match for the current row, std::max selects the first data set.
    if (hasDataSets)
        m_pDataSets->setCurrentIndex(std::max(preselected, 0));
    // A row among a data set's labels means that data set.
    if (current != nullptr && current->isLabelFile && preselected >= 0)
        m_pDataSet->setChecked(true);
    else
        m_pPhysical->setChecked(true);

    // If no page matches, the combo keeps its first item. If several match, the last one wins.
    for (int i = 0; i < m_pCodePage->count(); ++i)
        if (m_pCodePage->itemData(i).toInt() == m_nTextCodePage)
            m_pCodePage->setCurrentIndex(i);
    m_pRaw->setChecked(true);
}

bool CExtractDlg::OnInitDialog()
{
    setWindowIcon(QApplication::windowIcon());
    cdxCDynamicHelpDialog::OnInitDialog();

    // The remembered folder is used only while it still exists as a directory; otherwise the tape
    // image's folder is used. The folder must be set before FillChoices, because the setChecked
    // calls there fire signals that reach ProposeOutput.
    const QString remembered = QSettings().value(QString::fromLatin1(kFolderKey)).toString();
    m_output.SetFolder(!remembered.isEmpty() && QFileInfo(remembered).isDir()
                           ? remembered
                           : QFileInfo(DecodeLocalName(m_strTapePath)).absolutePath());
    FillChoices();
    // These calls run even when no toggle signal fired, for example when a radio was already
    // checked. That way the format fields, the proposed name and the enabled states are always set
    // once.
    OnFileChosen();
    OnModeChanged();

    CWindowPlacement().Restore(QString::fromLatin1(kPlacementName), this, 1);
    // Maximized state is dropped because setFixedHeight takes the current height. A maximized
    // height would otherwise be fixed for good.
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    // Only the width gives the names and the path more room.
    setFixedHeight(height());
    m_pOutput->setFocus();
    return true;
}

// This returns null when the data set combo is empty (index -1), or when the current row's number
// is not among the files.
const CTapeFile* CExtractDlg::ChosenFile() const
{
    if (m_pDataSet->isChecked()) {
        const int index = m_pDataSets->currentIndex();
        return index >= 0 && static_cast<std::size_t>(index) < m_dataSets.size()
                   ? m_dataSets[static_cast<std::size_t>(index)].file
                   : nullptr;
    }
    return m_files.ByNumber(m_nFileNumber);
}

// When neither Records nor Text is checked, the mode is Raw.
EExtractMode CExtractDlg::Mode() const
{
    if (m_pRecords->isChecked())
        return EExtractMode::Records;
    return m_pText->isChecked() ? EExtractMode::Text : EExtractMode::Raw;
}

void CExtractDlg::OnFileChosen()
{
    const CTapeFile* file = ChosenFile();
    // With no file or no HDR2 label, the fields show a default-constructed CRecordFormat.
    const std::optional<CRecordFormat> label = file != nullptr ? file->LabelFormat() : std::nullopt;
    const CRecordFormat format = label.value_or(CRecordFormat{});
    const QString name = QString::fromStdString(RecordFormatName(format));
    // A label may name a format the list does not offer (FS, VS).
    if (m_pFormat->findText(name) < 0)
        m_pFormat->addItem(name);
    // findText is looked up again because the entry may have just been appended.
    m_pFormat->setCurrentIndex(m_pFormat->findText(name));
    m_pLrecl->setText(Digits(format.lrecl));
    m_pBlksize->setText(Digits(format.blksize));
    m_pFormatSource->setText(label ? QStringLiteral("Taken from the HDR2 label before the file.")
                                   : QStringLiteral("No HDR2 label: each block is one record."));
    ProposeOutput();
    UpdateControls();
}

void CExtractDlg::OnModeChanged()
{
    ProposeOutput();
    UpdateControls();
}

void CExtractDlg::UpdateControls()
{
    const EExtractMode mode = Mode();
    const bool text = mode == EExtractMode::Text;
    m_pCodePage->setEnabled(text);
    m_pStrip->setEnabled(text);
    // Raw bytes are the blocks as they are: no records to cut.
    const bool records = mode != EExtractMode::Raw;
    // Controls are looked up by id, so the group box and labels are covered even though they are
    // not kept as members.
    for (const int id : {kFormatGroupId, kFormatLabelId, kFormatId, kLreclLabelId, kLreclId, kBlksizeLabelId,
                         kBlksizeId, kFormatSourceId})
        GetDlgItem(this, id)->setEnabled(records);
}

// With no chosen file the output box is left as it is. Otherwise the name comes from the file and
// the mode's suffix, inside the output field's current folder.
void CExtractDlg::ProposeOutput()
{
    const CTapeFile* file = ChosenFile();
    if (file == nullptr)
        return;
    m_output.Propose(
        QDir(m_output.Folder()).filePath(DecodeLocalName(OutputFileName(*file, ExtractSuffix(Mode())))));
}

QString CExtractDlg::OutputPath() const { return m_output.Path(); }

void CExtractDlg::OnBrowse() { m_output.Browse(this); }

void CExtractDlg::Complain(const std::string& text, QWidget* control) { ComplainAbout(m_sink, text, control); }

bool CExtractDlg::Validate()
{
    const CTapeFile* file = ChosenFile();
    if (file == nullptr) {
        Complain("Choose the file to extract.", m_pPhysical);
        return false;
    }

    CExtractHow how;
    how.mode = Mode();
    how.keepGoing = m_pKeepGoing->isChecked();
    // The code page and strip option are set only in Text mode, and the format and lengths only
    // outside Raw. That keeps ToExtractOptions from reporting the combinations handled at the end
    // of the switch.
    if (how.mode == EExtractMode::Text) {
        how.codePage = m_pCodePage->currentData().toInt();
        how.stripTrailingBlanks = m_pStrip->isChecked();
    }
    if (how.mode != EExtractMode::Raw) {
        how.recordFormat = m_pFormat->currentText().toStdString();
        // Each row binds a reference to how.lrecl or how.blksize, so the loop writes the parsed
        // value straight into how.
        const struct {
            QLineEdit* edit;
            const char* name;
            std::optional<std::uint32_t>& value;
        } lengths[] = {{m_pLrecl, "record length (LRECL)", how.lrecl}, {m_pBlksize, "block size (BLKSIZE)", how.blksize}};
        for (const auto& length : lengths) {
            const std::string text = TrimmedText(length.edit);
            // An empty box leaves the length unset. A parse that yields nothing stops the check,
            // with focus sent to that box.
            if (text.empty())
                continue;
            length.value = ParseExtractCount(text);
            if (!length.value) {
                Complain(std::string("The ") + length.name + " must be a number from 1 up, not \"" + text + "\".",
                         length.edit);
                return false;
            }
        }
    }
    CExtractOptions options;
    // Each fault names the control to point at, so the message and focus go where the fix belongs.
    switch (ToExtractOptions(how, options)) {
    case EExtractHowFault::None: break;
    case EExtractHowFault::FixedWithoutLength:
        Complain("Fixed-length records (" + *how.recordFormat + ") need their record length: enter the LRECL.",
                 m_pLrecl);
        return false;
    case EExtractHowFault::UnknownFormat:
        Complain("Choose the record format: F, FB, FBS, V, VB, VBS or U.", m_pFormat);
        return false;
    // The controls never combine these.
    case EExtractHowFault::StripWithoutText:
    case EExtractHowFault::FormatWithRaw:
    case EExtractHowFault::LengthsWithoutFormat: Complain("These choices do not go together.", m_pRaw); return false;
    }

    // An empty result means the output was refused or the question was declined. Otherwise the
    // value says whether to replace an existing file.
    const std::optional<bool> replace = m_output.Check(this, COutputFileField::EImage::Refuse);
    if (!replace)
        return false;

    // The request is reset so fields from an earlier accepted attempt cannot survive into this
    // one.
    m_request = CExtractRequest();
    m_request.replaceExisting = *replace;
    if (m_pDataSet->isChecked()) {
        m_request.choice = CExtractRequest::EChoice::DataSet;
        // The index is in range here: ChosenFile returned non-null while the data set radio was
        // checked, which requires it.
        m_request.dataSet = m_dataSets[static_cast<std::size_t>(m_pDataSets->currentIndex())].choice;
    } else {
        m_request.choice = CExtractRequest::EChoice::Number;
    }
    // The file number is set for both choices, including a data set.
    m_request.fileNumber = file->number;
    m_request.output = EncodeLocalName(OutputPath());
    m_request.options = options;
    return true;
}

void CExtractDlg::accept()
{
    InitDialog();
    if (!Validate())
        return;
    // The folder is saved only after Validate succeeds, so a rejected attempt leaves the
    // remembered folder unchanged.
    QSettings().setValue(QString::fromLatin1(kFolderKey), QFileInfo(OutputPath()).absolutePath());
    cdxCDynamicHelpDialog::accept();
}

// Every close path ends here. The placement is saved only once the dialog reports itself
// initialized.
void CExtractDlg::done(int result)
{
    if (IsInitialized())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    cdxCDynamicHelpDialog::done(result);
}

QWidget* CExtractDlg::Control(int id) const
{
    return GetDlgItem(this, id);
}

// qobject_cast gives null when the id names no widget or a widget of another type. The same holds
// for Check and Button.
QRadioButton* CExtractDlg::Radio(int id) const
{
    return qobject_cast<QRadioButton*>(Control(id));
}

QCheckBox* CExtractDlg::Check(int id) const
{
    return qobject_cast<QCheckBox*>(Control(id));
}

QPushButton* CExtractDlg::Button(int id) const
{
    return qobject_cast<QPushButton*>(Control(id));
}
