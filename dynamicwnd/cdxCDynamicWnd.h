#pragma once
// The layout engine of the resizable dialogs. An object a dialog contains
// (not a window): every control has a rule saying how much of the change of
// the dialog's width and height its edges follow. The engine starts from the
// dialog's layout map when the dialog initialises, lays the controls out on
// every resize, keeps the dialog no smaller than its initial size (and no
// larger than a maximum when one is set), adds a size grip that is hidden
// while the dialog is maximised, and drops the rule of a control that goes
// away.

#include <QHash>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include "dynamicwnd/DynPos.h"

class cdxCSizeIconCtrl;

class cdxCDynamicWnd {
public:
    enum Freedom { fdHoriz = 1, fdVert = 2, fdAll = 3 };
    enum Flags { flSizeIcon = 1 };
    static constexpr int kSizeIconId = 0xEA20;

    cdxCDynamicWnd(int freedom, int flags);
    virtual ~cdxCDynamicWnd();
    cdxCDynamicWnd(const cdxCDynamicWnd&) = delete;
    cdxCDynamicWnd& operator=(const cdxCDynamicWnd&) = delete;

    [[nodiscard]] virtual int GetSzControlCount() const { return static_cast<int>(m_Map.size()); }
    virtual bool AddSzControl(QWidget* control, const CDynPos& rule, bool repaint);
    virtual bool UpdSzXControl(QWidget* control, const CDynPos& rule, bool repaint);
    virtual bool UpdSzYControl(QWidget* control, const CDynPos& rule, bool repaint);
    bool SpreadSzXControl(int count, int index, QWidget* control, bool repaint);
    bool SpreadSzXControl(int count, int index, int id, bool repaint);
    bool SpreadSzYControl(int count, int index, QWidget* control, bool repaint);
    bool SpreadSzYControl(int count, int index, int id, bool repaint);
    bool SliceSzXControl(int count, int index, QWidget* control, bool repaint);
    bool SliceSzXControl(int count, int index, int id, bool repaint);
    bool SliceSzYControl(int count, int index, QWidget* control, bool repaint);
    bool SliceSzYControl(int count, int index, int id, bool repaint);

    // One layout pass: every child with a rule goes to its rule's rectangle.
    virtual void Layout();
    [[nodiscard]] virtual QSize GetCurrentClientSize() const;
    // The rectangle of control's rule for the current size; false without a rule.
    [[nodiscard]] virtual bool CalcControlRect(const QWidget* control, CDynRect& rect) const;
    virtual void RemoveSzControlEntry(QWidget* control);
    // With restore, puts the control back to its initial rectangle; then drops its rule.
    void RemSzControl(QWidget* control, bool restore);
    void UpdateControlPosition(QWidget* control);
    virtual void RestoreWindowPosition() {}
    virtual void StoreWindowPosition() {}
    // The class's layout map, ended by an entry of mode 0; null without one.
    [[nodiscard]] virtual const CDynamicMapEntry* GetDynamicMap() const { return nullptr; }

    // Start of the layout, from the dialog's initialisation.
    void DoInitWindow(QWidget* dialog);
    // End of the layout (the dialog is going): stores the position, drops the rules.
    void DoDestroyWindow();
    // The dialog's messages.
    void OnSize();
    void OnChildRemoved(QObject* child);
    void OnWindowStateChanged();

    [[nodiscard]] bool IsUp() const { return m_pWnd != nullptr && m_iDisabled == 0; }
    [[nodiscard]] bool HasRule(const QWidget* control) const { return m_Map.contains(control); }
    [[nodiscard]] CDynPos Rule(const QWidget* control) const { return m_Map.value(control); }
    [[nodiscard]] cdxCSizeIconCtrl* SizeIcon() const { return m_pSizeIcon; }
    // Layout passes run so far.
    [[nodiscard]] int LayoutPasses() const { return m_nLayoutPasses; }

    // Sets the largest client size (0: none) and applies the limits.
    void SetMaxSize(QSize size);

    QSize m_szInitial;
    QSize m_szMin;
    QSize m_szMax;
    bool m_bUseScrollPos = false;
    int m_Freedom;
    int m_nSizeIconID = kSizeIconId;
    int m_nFlags;

protected:
    [[nodiscard]] QWidget* Window() const { return m_pWnd; }

private:
    void ApplyTrackingLimits();
    void ApplyMapEntry(const CDynamicMapEntry& entry);
    void ApplyPercent(QWidget* control, const CDynPercent& percent, bool onlyWithoutRule);
    [[nodiscard]] static CDynRect CurrentRect(const QWidget* control);
    bool SetXPercent(QWidget* control, std::int8_t x1, std::int8_t x2, bool repaint);
    bool SetYPercent(QWidget* control, std::int8_t y1, std::int8_t y2, bool repaint);

    QHash<const QObject*, CDynPos> m_Map;  // keyed by the control, which may be half gone when it leaves
    QPointer<QWidget> m_pWnd;
    cdxCSizeIconCtrl* m_pSizeIcon = nullptr;
    int m_iDisabled = 0;
    int m_nLayoutPasses = 0;
};
