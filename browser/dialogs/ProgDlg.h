#pragma once
// The progress dialog of long jobs on the user-interface thread: a
// percentage, a bar and Cancel. Modeless; while it is shown the owner window
// is disabled, so no other command can start, and every position or cancel
// call lets pending window events run so that the windows repaint and Cancel
// can be pressed. One of the resizable dialogs (template 102): it can be made
// wider or narrower, never taller.

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dynamicwnd/cdxCDynamicDialog.h"
#include "tape/doc/Progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg final : public cdxCDynamicHelpDialog, public CProgressJob {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kPercentId = 1004;
    static constexpr int kBarId = 1003;
    static constexpr int kDefaultWidth = 375;
    static constexpr const char* kPlacementName = "CProgressDlg";

    CProgressDlg();
    ~CProgressDlg() override;

    // Disables the owner (the main window when null) if it is enabled, then
    // shows the dialog. Gives false, with the owner enabled again, when the
    // dialog cannot be shown.
    bool Open(QWidget* owner);

    void SetCaption(const std::string& caption) override;
    int SetBounds(int low, int high) override;
    int SetStepSize(int step);
    int SetPosition(int pos) override;
    int MovePosition(int delta);
    int StepOnce();
    [[nodiscard]] int PollCancel() override;
    void DestroyWindow() override;

    // What the user sees, for tests.
    [[nodiscard]] QString PercentText() const;
    [[nodiscard]] int BarValue() const;
    [[nodiscard]] QPushButton* CancelButton() const { return m_pCancel; }

    // Cancel, Escape and the close box: remembered, the dialog stays open.
    void reject() override;
    // Enter: nothing.
    void accept() override;

protected:
    bool OnInitDialog() override;
    [[nodiscard]] const CDynamicMapEntry* GetDynamicMap() const override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int MoveTo(int pos);
    // Positions from m_nSameFrom up to (not including) m_nSameTo show the
    // percentage on screen now; the listing pass moves one position per
    // chunk, so this spares a 64-bit division per chunk.
    void NoteSameRange();
    void ShowPercent();
    void PumpPendingMessages();
    void EnableOwnerAgain();

    CProgressState m_state;
    int m_nStepSize = 10;
    // Pending events run at most every kPumpInterval (the first call
    // always); the bar and text change only with the percentage.
    static constexpr std::chrono::milliseconds kPumpInterval{10};
    std::chrono::steady_clock::time_point m_lastPump{};
    bool m_bPumped = false;
    int m_nShownPercent = -1;
    std::int64_t m_nSameFrom = 0;
    std::int64_t m_nSameTo = 0;
    QLabel* m_pPercent = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPointer<QWidget> m_pOwner;
    bool m_bOwnerDisabled = false;
    bool m_bDestroyed = false;
};

// Opens a progress dialog for the tape scan, owned by the main window.
class CProgressDlgFactory final : public CProgressFactory {
public:
    void SetOwner(QWidget* owner) { m_pOwner = owner; }
    [[nodiscard]] std::unique_ptr<CProgressJob> Open(const std::string& caption) override;
    // Presses Cancel on the dialog this factory opened last, while it is up.
    void CancelOpenJob();

private:
    QPointer<QWidget> m_pOwner;
    QPointer<CProgressDlg> m_pLast;
};
