#pragma once
// The layout engine with a memory: the dialog's position and size are stored
// in the settings store under "WindowPositions" and the dialog's position key
// when the layout ends, and put back when it starts. A stored entry counts
// only when its "(valid)" value is 1, which is written last; an entry that is
// missing, invalid, zero-sized, garbage or off every screen leaves the dialog
// centred.

#include <QRect>
#include <QString>

#include "dynamicwnd/cdxCDynamicWnd.h"

class cdxCDynamicWndEx : public cdxCDynamicWnd {
public:
    enum ExFlags { flRestoreState = 1, flRestoreVisibility = 2 };

    cdxCDynamicWndEx(int freedom, int flags) : cdxCDynamicWnd(freedom, flags) {}

    void RestoreWindowPosition() override;
    void StoreWindowPosition() override;

    // The settings group of the position (empty key: none).
    [[nodiscard]] QString PositionGroupName() const;
    // Whether the last restore used a stored rectangle.
    [[nodiscard]] bool RestoredFromStore() const { return m_bRestored; }

    // Centres the dialog over its parent window, or on the screen without one.
    void CenterWindow();

    int m_nExFlags = 0;
    QString m_strPositionKey;

private:
    // The rectangle can be seen and its top edge grabbed on some screen.
    [[nodiscard]] static bool IsOnSomeScreen(const QRect& rect);

    bool m_bRestored = false;
};
