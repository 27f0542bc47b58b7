/*
 * Moves and stretches a dialog's child widgets by per-control rules, each measured from the
 * control's rectangle when its rule was made and the change in dialog size since DoInitWindow.
 * DoInitWindow records the window and its initial size, applies the layout map, adds the size
 * grip, sets the size limits, restores the position and lays out. DoDestroyWindow stores the
 * position and drops everything. Rule changes are refused unless IsUp, and OnSize, OnChildRemoved
 * and OnWindowStateChanged react to the dialog's events. Qt's x, y, width, height rectangles are
 * converted to and from CDynRect's exclusive right and bottom edges.
 */
#include "dynamicwnd/cdxCDynamicWnd.h"

#include <QList>

#include "dynamicwnd/cdxCSizeIconCtrl.h"
#include "dynamicwnd/DlgCtrlId.h"
#include "utility/Trace.h"

namespace {

// Ids whose controls a dialog may leave out without a word.
bool IsCommonButtonId(int id)
{
    // These match the shared help texts' button and tab ids; a map entry for one of them whose
    // control is absent is skipped without a trace.
    switch (id) {
    case 1: case 2: case 9: case 0x3020: case 0x3021: case 0x3023: case 0x3024: case 0x3025: return true;
    default: return false;
    }
}

// Only direct children that are not top-level windows are returned, so widgets nested inside
// containers are not laid out by Layout or by id-0 entries. A null dialog gives an empty list.
QList<QWidget*> ChildWindows(const QWidget* dialog)
{
    QList<QWidget*> children;
    if (dialog == nullptr)
        return children;
    for (QObject* child : dialog->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && !widget->isWindow())
            children.append(widget);
    }
    return children;
}

QRect ToQRect(const CDynRect& r)
{
    // For example, {10, 20, 110, 45} gives QRect(10, 20, 100, 25); CurrentRect does the inverse.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

cdxCDynamicWnd::cdxCDynamicWnd(int freedom, int flags) : m_Freedom(freedom), m_nFlags(flags)
{
}

cdxCDynamicWnd::~cdxCDynamicWnd()
{
    // A derived class ends the layout while its window still exists; here
    // only what is left is dropped (no position is stored from a window
    // already half destroyed).
    m_Map.clear();
    m_pWnd = nullptr;
    m_iDisabled = 1;
}

CDynRect cdxCDynamicWnd::CurrentRect(const QWidget* control)
{
    // geometry() is relative to the parent, the same coordinates in which setGeometry places the
    // controls again.
    const QRect g = control->geometry();
    return CDynRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

// Qt's insert replaces a rule already held for the control. Before DoInitWindow, and after
// DoDestroyWindow, rules are refused rather than kept.
bool cdxCDynamicWnd::AddSzControl(QWidget* control, const CDynPos& rule, bool repaint)
{
    if (control == nullptr) {
        BrevixAfxTraceEx("ERROR! Handle 0x%p is not a valid window!\n", static_cast<void*>(control));
        return false;
    }
    if (!IsUp())
        return false;
    m_Map.insert(control, rule);
    if (repaint)
        UpdateControlPosition(control);
    return true;
}

// For a control that already has a rule, only the horizontal percentages change and the initial
// rectangle and vertical ones stay. A new control takes the whole rule, its vertical percentages
// included.
bool cdxCDynamicWnd::UpdSzXControl(QWidget* control, const CDynPos& rule, bool repaint)
{
    if (control == nullptr || !IsUp())
        return false;
    auto it = m_Map.find(control);
    if (it == m_Map.end()) {
        m_Map.insert(control, rule);
    } else {
        it->x1 = rule.x1;
        it->x2 = rule.x2;
    }
    if (repaint)
        UpdateControlPosition(control);
    return true;
}

// Mirrors UpdSzXControl for the top and bottom percentages.
bool cdxCDynamicWnd::UpdSzYControl(QWidget* control, const CDynPos& rule, bool repaint)
{
    if (control == nullptr || !IsUp())
        return false;
    auto it = m_Map.find(control);
    if (it == m_Map.end()) {
        m_Map.insert(control, rule);
    } else {
        it->y1 = rule.y1;
        it->y2 = rule.y2;
    }
    if (repaint)
        UpdateControlPosition(control);
    return true;
}

bool cdxCDynamicWnd::SetXPercent(QWidget* control, std::int8_t x1, std::int8_t x2, bool repaint)
{
    if (control == nullptr)
        return false;
    CDynPos rule;
    // The current rectangle matters only when the control has no rule yet; an existing rule keeps
    // its initial rectangle.
    rule.initial = CurrentRect(control);
    rule.x1 = x1;
    rule.x2 = x2;
    return UpdSzXControl(control, rule, repaint);
}

bool cdxCDynamicWnd::SetYPercent(QWidget* control, std::int8_t y1, std::int8_t y2, bool repaint)
{
    if (control == nullptr)
        return false;
    CDynPos rule;
    rule.initial = CurrentRect(control);
    rule.y1 = y1;
    rule.y2 = y2;
    return UpdSzYControl(control, rule, repaint);
}

bool cdxCDynamicWnd::SpreadSzXControl(int count, int index, QWidget* control, bool repaint)
{
    std::int8_t a = 0, b = 0;
    // When the percentages cannot be computed (count < 2, or an index out of range), the control's
    // rule is left untouched and false is returned.
    return GetSpreadPercent(count, index, a, b) && SetXPercent(control, a, b, repaint);
}

bool cdxCDynamicWnd::SpreadSzXControl(int count, int index, int id, bool repaint)
{
    // A missing control gives null, which SetXPercent rejects.
    return SpreadSzXControl(count, index, GetDlgItem(m_pWnd, id), repaint);
}

bool cdxCDynamicWnd::SpreadSzYControl(int count, int index, QWidget* control, bool repaint)
{
    std::int8_t a = 0, b = 0;
    return GetSpreadPercent(count, index, a, b) && SetYPercent(control, a, b, repaint);
}

bool cdxCDynamicWnd::SpreadSzYControl(int count, int index, int id, bool repaint)
{
    return SpreadSzYControl(count, index, GetDlgItem(m_pWnd, id), repaint);
}

bool cdxCDynamicWnd::SliceSzXControl(int count, int index, QWidget* control, bool repaint)
{
    std::int8_t a = 0, b = 0;
    return GetSlicePercent(count, index, a, b) && SetXPercent(control, a, b, repaint);
}

bool cdxCDynamicWnd::SliceSzXControl(int count, int index, int id, bool repaint)
{
    return SliceSzXControl(count, index, GetDlgItem(m_pWnd, id), repaint);
}

bool cdxCDynamicWnd::SliceSzYControl(int count, int index, QWidget* control, bool repaint)
{
    std::int8_t a = 0, b = 0;
    return GetSlicePercent(count, index, a, b) && SetYPercent(control, a, b, repaint);
}

bool cdxCDynamicWnd::SliceSzYControl(int count, int index, int id, bool repaint)
{
    return SliceSzYControl(count, index, GetDlgItem(m_pWnd, id), repaint);
}

QSize cdxCDynamicWnd::GetCurrentClientSize() const
{
    // QWidget::size() excludes the window frame, so this is the client size the rules refer to.
    return m_pWnd != nullptr ? m_pWnd->size() : QSize(0, 0);
}

bool cdxCDynamicWnd::CalcControlRect(const QWidget* control, CDynRect& rect) const
{
    const auto it = m_Map.constFind(control);
    if (it == m_Map.cend())
        return false;
    const QSize now = GetCurrentClientSize();
    // For example, an initial size of 300x200 and a current size of 340x190 give dx 40 and dy -10;
    // a 100,100 control then moves 40 right and 10 up.
    rect = ::CalcControlRect(*it, now.width() - m_szInitial.width(), now.height() - m_szInitial.height());
    return true;
}

void cdxCDynamicWnd::RemoveSzControlEntry(QWidget* control)
{
    // Drops the rule and leaves the control where it is, unlike RemSzControl with restore.
    m_Map.remove(control);
}

void cdxCDynamicWnd::RemSzControl(QWidget* control, bool restore)
{
    const auto it = m_Map.constFind(control);
    if (it == m_Map.cend())
        return;
    if (restore && control != nullptr)
        control->setGeometry(ToQRect(it->initial));
    m_Map.remove(control);
}

void cdxCDynamicWnd::UpdateControlPosition(QWidget* control)
{
    // While the dialog has its initial size, a control's current geometry is left as it is.
    if (!IsUp() || control == nullptr || GetCurrentClientSize() == m_szInitial)
        return;
    CDynRect rect;
    if (CalcControlRect(control, rect) && !(rect == CurrentRect(control)))
        control->setGeometry(ToQRect(rect));
}

void cdxCDynamicWnd::Layout()
{
    if (!IsUp())
        return;
    const QList<QWidget*> children = ChildWindows(m_pWnd);
    if (children.isEmpty()) {
        BrevixAfxTraceEx("ERROR! The window at 0x%p has no children!\n", static_cast<void*>(m_pWnd.data()));
        return;
    }
    // Counts the passes that reached the children.
    ++m_nLayoutPasses;
    // Qt gathers the moves of one pass into one repaint by itself; no batch
    // of deferred positions is needed for that.
    for (QWidget* child : children) {
        CDynRect rect;
        // Children without a rule are not moved, and geometry is set only when it differs, which
        // avoids needless move and resize events.
        if (CalcControlRect(child, rect) && !(rect == CurrentRect(child)))
            child->setGeometry(ToQRect(rect));
    }
}

// The initial rectangle is the control's geometry at the moment the entry is applied. Both
// replaces any rule, while Horizontal and Vertical overwrite one axis of an existing rule.
void cdxCDynamicWnd::ApplyPercent(QWidget* control, const CDynPercent& percent, bool onlyWithoutRule)
{
    if (onlyWithoutRule && m_Map.contains(control))
        return;
    CDynPos rule;
    rule.initial = CurrentRect(control);
    rule.x1 = percent.x1;
    rule.y1 = percent.y1;
    rule.x2 = percent.x2;
    rule.y2 = percent.y2;
    switch (percent.part) {
    case EDynPart::Horizontal: UpdSzXControl(control, rule, false); break;
    case EDynPart::Vertical: UpdSzYControl(control, rule, false); break;
    case EDynPart::Both: AddSzControl(control, rule, false); break;
    }
}

void cdxCDynamicWnd::ApplyMapEntry(const CDynamicMapEntry& entry)
{
    const CDynPercent percent = MapEntryPercent(entry);
    if (entry.id == 0) {
        // For Both, only children without a rule take the catch-all, so a specific entry wins over
        // it whatever their order. A Horizontal or Vertical catch-all overwrites that axis of
        // every child.
        for (QWidget* child : ChildWindows(m_pWnd))
            ApplyPercent(child, percent, percent.part == EDynPart::Both);
        return;
    }
    QWidget* control = GetDlgItem(m_pWnd, entry.id);
    if (control == nullptr) {
        if (!IsCommonButtonId(entry.id))
            BrevixAfxTraceEx("(DYNAMIC_MAP) WARNING: No control found for window 0x%p with id# of 0x%X = %d\n",
                             static_cast<void*>(m_pWnd.data()), static_cast<unsigned>(entry.id), entry.id);
        return;
    }
    // An entry naming a control always applies, even over an earlier rule for it.
    ApplyPercent(control, percent, false);
}

void cdxCDynamicWnd::DoInitWindow(QWidget* dialog)
{
    if (dialog == nullptr) {
        BrevixAfxTraceEx("ERROR! Handle 0x%p is not a valid window!\n", static_cast<void*>(dialog));
        return;
    }
    m_pWnd = dialog;
    m_iDisabled = 0;
    // The designed size becomes the minimum, so the dialog cannot shrink below it, and every rule
    // measures its change from it.
    m_szInitial = m_szMin = dialog->size();
    // Layout runs at the end only if this call added at least one rule, from the map or the grip.
    const int rulesBefore = GetSzControlCount();

    // A null map is skipped; entries are applied in order up to the one with mode 0.
    if (const CDynamicMapEntry* map = GetDynamicMap())
        for (; map->mode != 0; ++map)
            ApplyMapEntry(*map);

    if ((m_nFlags & flSizeIcon) != 0) {
        m_pSizeIcon = new cdxCSizeIconCtrl(dialog, true);
        const QSize grip = m_pSizeIcon->size();
        // The grip sits in the bottom-right corner, and its 100 percent rule on every edge keeps
        // it there.
        m_pSizeIcon->move(dialog->width() - grip.width(), dialog->height() - grip.height());
        CDynPos rule;
        rule.initial = CurrentRect(m_pSizeIcon);
        rule.x1 = rule.y1 = rule.x2 = rule.y2 = 100;
        AddSzControl(m_pSizeIcon, rule, false);
        // Raised above the other children so that no control covers it.
        m_pSizeIcon->raise();
        m_pSizeIcon->show();
    }
    // Qt clamps later resizes, the restored size included, to the limits set here.
    ApplyTrackingLimits();
    RestoreWindowPosition();
    if (GetSzControlCount() > rulesBefore)
        Layout();
}

void cdxCDynamicWnd::DoDestroyWindow()
{
    if (!IsUp())
        return;
    // The position is stored while m_pWnd still points at the window, before it is cleared.
    StoreWindowPosition();
    m_iDisabled = 1;
    m_pWnd = nullptr;
    m_Map.clear();
    delete m_pSizeIcon;
    m_pSizeIcon = nullptr;
}

void cdxCDynamicWnd::OnSize()
{
    // A minimized dialog is not laid out; the resize on restoring it triggers the next layout.
    if (!IsUp() || m_pWnd->isMinimized())
        return;
    Layout();
}

void cdxCDynamicWnd::OnChildRemoved(QObject* child)
{
    // Removing a child that has no rule does nothing; this keeps the map from holding children
    // that are gone.
    m_Map.remove(child);
    // Cleared so that DoDestroyWindow does not delete the grip a second time.
    if (child == m_pSizeIcon)
        m_pSizeIcon = nullptr;
}

void cdxCDynamicWnd::OnWindowStateChanged()
{
    if (IsUp() && m_pSizeIcon != nullptr)
        m_pSizeIcon->FollowWindowState();
}

void cdxCDynamicWnd::SetMaxSize(QSize size)
{
    // Applied at once while a window is set, otherwise at DoInitWindow. A width or height of 0
    // sets no maximum in that direction.
    m_szMax = size;
    ApplyTrackingLimits();
}

void cdxCDynamicWnd::ApplyTrackingLimits()
{
    if (m_pWnd == nullptr)
        return;
    m_pWnd->setMinimumSize(m_szMin);
    int maxWidth = QWIDGETSIZE_MAX;
    int maxHeight = QWIDGETSIZE_MAX;
    // An axis without freedom gets a maximum equal to the minimum. For example, an initial 300x200
    // dialog without fdHoriz stays exactly 300 wide.
    if ((m_Freedom & fdHoriz) == 0)
        maxWidth = m_szMin.width();
    else if (m_szMax.width() > 0)
        maxWidth = m_szMax.width();
    if ((m_Freedom & fdVert) == 0)
        maxHeight = m_szMin.height();
    else if (m_szMax.height() > 0)
        maxHeight = m_szMax.height();
    m_pWnd->setMaximumSize(maxWidth, maxHeight);
}
