#pragma once
// The size grip in the bottom-right corner of a resizable dialog. With
// hideWhenMaximised it is hidden while its window is maximised, where there
// is nothing to drag.

#include <QSizeGrip>

class cdxCSizeIconCtrl final : public QSizeGrip {
public:
    static constexpr int kControlId = 0xEA20;

    cdxCSizeIconCtrl(QWidget* dialog, bool hideWhenMaximised);

    // Shows or hides the grip for the window state of its dialog.
    void FollowWindowState();
    [[nodiscard]] bool HidesWhenMaximised() const { return m_bHideWhenMaximised; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_bHideWhenMaximised;
};
