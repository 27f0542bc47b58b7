#include "browser/dialogs/ProgDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "browser/ui/LocalNames.h"
#include "browser/ui/WindowPlacement.h"
#include "dynamicwnd/DialogTemplate.h"
#include "dynamicwnd/DlgCtrlId.h"

namespace {

// 183 x 57 dialog units: the percentage and the bar follow the width, Cancel
// keeps centred.
constexpr int kCx = 183;
constexpr int kCy = 57;
const CDynamicMapEntry kProgressMap[] = {
    {2, CProgressDlg::kPercentId, dynStretch, dynNone, 0, 0},
    {2, CProgressDlg::kBarId, dynStretch, dynNone, 0, 0},
    {2, IDCANCEL, dynCentre, dynNone, 0, 0},
    {0, 0, 0, 0, 0, 0},
};

}  // namespace

CProgressDlg::CProgressDlg() : cdxCDynamicHelpDialog(kTemplateId, nullptr, fdAll, flSizeIcon)
{
    setWindowTitle(QStringLiteral("Reading..."));
    setModal(false);
    SizeFromTemplate(this, kCx, kCy);

    m_pPercent = new QLabel(QStringLiteral(" 0 %"), this);
    m_pPercent->setAlignment(Qt::AlignCenter);
    PlaceFromTemplate(m_pPercent, kPercentId, 7, 7, 169, 8);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setTextVisible(false);
    PlaceFromTemplate(m_pProgress, kBarId, 7, 18, 169, 10);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel is the template's default button and is drawn so; yet Enter must
    // not press it: only a click, Space on the button or Escape does.
    m_pCancel->setAutoDefault(false);
    m_pCancel->setDefault(true);
    m_pCancel->installEventFilter(this);
    PlaceFromTemplate(m_pCancel, IDCANCEL, 67, 36, 50, 14);
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::reject);

    m_pProgress->setRange(m_state.Low(), m_state.High());
    m_pProgress->setValue(m_state.Low());
}

const CDynamicMapEntry* CProgressDlg::GetDynamicMap() const
{
    return kProgressMap;
}

bool CProgressDlg::OnInitDialog()
{
    cdxCDynamicHelpDialog::OnInitDialog();
    if (CWindowPlacement().RestoreEx(QString::fromLatin1(kPlacementName), this, 1, 0) == 0)
        resize(kDefaultWidth, height());
    // A dialog of fixed height has no maximised state to come back to: closed
    // maximised, it opens at its normal place and width.
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    // Wider or narrower, never taller.
    setFixedHeight(height());
    return true;
}

CProgressDlg::~CProgressDlg()
{
    DestroyWindow();
}

bool CProgressDlg::Open(QWidget* owner)
{
    if (owner == nullptr)
        owner = QApplication::activeWindow();
    m_pOwner = owner;
    if (owner != nullptr && owner->isEnabled()) {
        owner->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    show();
    if (!isVisible()) {
        EnableOwnerAgain();
        return false;
    }
    return true;
}

void CProgressDlg::SetCaption(const std::string& caption)
{
    // The scan's caption quotes the tape's file name.
    setWindowTitle(DecodeLocalName(caption));
}

int CProgressDlg::SetBounds(int low, int high)
{
    m_state.SetBounds(low, high);
    m_pProgress->setRange(low, high);
    m_nShownPercent = -1;
    m_nSameFrom = m_nSameTo = 0;
    return 1;
}

int CProgressDlg::SetStepSize(int step)
{
    const int previous = m_nStepSize;
    m_nStepSize = step;
    return previous;
}

int CProgressDlg::SetPosition(int pos)
{
    PumpPendingMessages();
    return MoveTo(pos);
}

int CProgressDlg::MovePosition(int delta)
{
    PumpPendingMessages();
    return MoveTo(m_state.Position() + delta);
}

int CProgressDlg::StepOnce()
{
    PumpPendingMessages();
    int next = m_state.Position() + m_nStepSize;
    // The bar starts over when a step passes its end.
    if (next > m_state.High())
        next = m_state.Low();
    return MoveTo(next);
}

int CProgressDlg::MoveTo(int pos)
{
    const int previous = m_state.SetPosition(pos);
    if (pos >= m_nSameFrom && pos < m_nSameTo)
        return previous;
    const int percent = m_state.Percent();
    if (percent != m_nShownPercent && !m_bDestroyed) {
        m_nShownPercent = percent;
        m_pProgress->setValue(pos);
        ShowPercent();
    }
    NoteSameRange();
    return previous;
}

void CProgressDlg::NoteSameRange()
{
    m_nSameFrom = m_nSameTo = 0;
    const std::int64_t range = static_cast<std::int64_t>(m_state.High()) - m_state.Low();
    const std::int64_t offset = static_cast<std::int64_t>(m_state.Position()) - m_state.Low();
    if (m_bDestroyed || range <= 0 || offset < 0 || offset >= range || m_state.Percent() != m_nShownPercent)
        return;
    // Percentage p covers the offsets o with p * range <= o * 100 < (p + 1) * range.
    const std::int64_t p = m_nShownPercent;
    m_nSameFrom = m_state.Low() + (p * range + 99) / 100;
    m_nSameTo = m_state.Low() + ((p + 1) * range + 99) / 100;
}

void CProgressDlg::ShowPercent()
{
    const QString text = QString::fromStdString(m_state.PercentText());
    if (m_pPercent->text() != text)
        m_pPercent->setText(text);
}

int CProgressDlg::PollCancel()
{
    PumpPendingMessages();
    return m_state.PollCancel();
}

void CProgressDlg::PumpPendingMessages()
{
    // By the clock at every call: the jobs call at most once per percentage
    // or per poll interval of their own, and between two calls there may be
    // any amount of work, so counting calls would let the window wait.
    const auto now = std::chrono::steady_clock::now();
    if (m_bPumped && now - m_lastPump < kPumpInterval)
        return;
    m_bPumped = true;
    m_lastPump = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString CProgressDlg::PercentText() const
{
    return m_pPercent->text();
}

int CProgressDlg::BarValue() const
{
    return m_pProgress->value();
}

void CProgressDlg::DestroyWindow()
{
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    const bool shown = isVisible();
    // The dialog goes and the window comes back the moment the job ends; the
    // placement, settings writes that may wait for the disk, is stored after.
    hide();
    EnableOwnerAgain();
    if (shown)
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    cdxCDynamicHelpDialog::DestroyWindow();
}

void CProgressDlg::EnableOwnerAgain()
{
    if (m_bOwnerDisabled && m_pOwner != nullptr)
        m_pOwner->setEnabled(true);
    m_bOwnerDisabled = false;
}

void CProgressDlg::reject()
{
    if (!m_bDestroyed)
        m_state.PressCancel();
}

void CProgressDlg::accept()
{
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    reject();
}

bool CProgressDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The default button would take Enter from the focus itself.
    if (watched == m_pCancel && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return cdxCDynamicHelpDialog::eventFilter(watched, event);
}

void CProgressDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::unique_ptr<CProgressJob> CProgressDlgFactory::Open(const std::string& caption)
{
    auto dialog = std::make_unique<CProgressDlg>();
    dialog->SetCaption(caption);
    dialog->Open(m_pOwner);
    m_pLast = dialog.get();
    return dialog;
}

void CProgressDlgFactory::CancelOpenJob()
{
    if (m_pLast != nullptr)
        m_pLast->reject();
}
