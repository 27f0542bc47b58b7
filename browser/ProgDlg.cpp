/*
 * A modeless progress dialog with a percentage label, a bar and a Cancel button. Open disables the
 * owner window and restores the saved placement. Each progress call first pumps pending events at
 * a limited rate and redraws only when the whole percentage changes. Cancel, closing the window
 * and Escape all record a request in m_state that the running job reads through PollCancel; the
 * dialog does not close itself. DestroyWindow saves the placement, hides the dialog and gives the
 * owner back its input, and it does this only once.
 */
#include "browser/ProgDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/WindowPlacement.h"

CProgressDlg::CProgressDlg() : QDialog(nullptr)
{
    setWindowTitle(QStringLiteral("Reading..."));
    setModal(false);

    m_pPercent = new QLabel(QStringLiteral(" 0 %"), this);
    m_pPercent->setAlignment(Qt::AlignCenter);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setTextVisible(false);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Enter must not press Cancel: only a click, Space on the button or Escape does.
    m_pCancel->setAutoDefault(false);
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPercent);
    layout->addWidget(m_pProgress);
    layout->addLayout(buttons);

    // The bar starts with m_state's own bounds until SetBounds changes them.
    m_pProgress->setRange(m_state.Low(), m_state.High());
    m_pProgress->setValue(m_state.Low());

    // Wider or narrower, never taller.
    setFixedHeight(sizeHint().height());
}

CProgressDlg::~CProgressDlg()
{
    DestroyWindow();
}

// Falls back to the active window when no owner is given.
bool CProgressDlg::Open(QWidget* owner)
{
    if (owner == nullptr)
        owner = QApplication::activeWindow();
    m_pOwner = owner;
    // Only an owner this dialog disabled is enabled again later, so an owner that was already
    // disabled stays that way.
    if (owner != nullptr && owner->isEnabled()) {
        owner->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    // RestoreEx giving 0 means no saved placement was used, so the default width is set and the
    // fixed height is kept.
    if (CWindowPlacement().RestoreEx(QString::fromLatin1(kPlacementName), this, 1, 0) == 0)
        resize(kDefaultWidth, height());
    show();
    // When the dialog could not be shown, the owner gets its input back and the caller gets false.
    if (!isVisible()) {
        EnableOwnerAgain();
        return false;
    }
    return true;
}

void CProgressDlg::SetCaption(const std::string& caption)
{
    setWindowTitle(QString::fromLatin1(caption.c_str()));
}

int CProgressDlg::SetBounds(int low, int high)
{
    m_state.SetBounds(low, high);
    m_pProgress->setRange(low, high);
    // -1 matches no percentage, so the next MoveTo redraws after the bounds change.
    m_nShownPercent = -1;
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
    const int percent = m_state.Percent();
    // Once the window is destroyed the position is still tracked, but the widgets are no longer
    // touched.
    if (percent != m_nShownPercent && !m_bDestroyed) {
        m_nShownPercent = percent;
        m_pProgress->setValue(pos);
        ShowPercent();
    }
    return previous;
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
    // The first call after a pump reads the clock only once every kCallsPerClockRead calls; a
    // counter of 0 always pumps.
    if (m_nCallsSincePump != 0 && m_nCallsSincePump % kCallsPerClockRead != 0) {
        ++m_nCallsSincePump;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // A clock reading inside kPumpInterval of the last pump only counts the call, so the next
    // reading comes kCallsPerClockRead calls later.
    if (m_nCallsSincePump != 0 && now - m_lastPump < kPumpInterval) {
        ++m_nCallsSincePump;
        return;
    }
    m_nCallsSincePump = 1;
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
    if (isVisible())
        CWindowPlacement().Save(QString::fromLatin1(kPlacementName), this);
    hide();
    EnableOwnerAgain();
}

void CProgressDlg::EnableOwnerAgain()
{
    if (m_bOwnerDisabled && m_pOwner != nullptr)
        m_pOwner->setEnabled(true);
    m_bOwnerDisabled = false;
}

// Overrides QDialog's reject so that the Cancel click and Escape only record a cancel, and the
// dialog stays open until DestroyWindow.
void CProgressDlg::reject()
{
    if (!m_bDestroyed)
        m_state.PressCancel();
}

// Left empty so that nothing can accept and close the dialog.
void CProgressDlg::accept()
{
}

void CProgressDlg::closeEvent(QCloseEvent* event)
{
    // The close is refused and counted as a cancel request; only DestroyWindow hides the dialog.
    event->ignore();
    reject();
}

void CProgressDlg::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter are swallowed here, so QDialog never gets them to press a default button.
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
    return dialog;
}
