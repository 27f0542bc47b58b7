#include "dynamicwnd/cdxCDynamicWndEx.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVariant>

#include <algorithm>

#include "dynamicwnd/StoredPosition.h"

namespace {

// The band at the top of a window that must lie on a screen for the window
// to be moved back by its caption.
constexpr int kGrabBand = 20;

std::optional<std::int64_t> ReadInt(const QSettings& settings, const char* name)
{
    const QVariant value = settings.value(QString::fromLatin1(name));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

}  // namespace

QString cdxCDynamicWndEx::PositionGroupName() const
{
    if (m_strPositionKey.isEmpty())
        return {};
    return QString::fromStdString(PositionGroup(m_strPositionKey.toStdString()));
}

bool cdxCDynamicWndEx::IsOnSomeScreen(const QRect& rect)
{
    const QRect band(rect.left(), rect.top(), rect.width(), std::min(rect.height(), kGrabBand));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = band.intersected(screen->availableGeometry());
        if (seen.height() == band.height() && seen.width() >= std::min(band.width(), 2 * kGrabBand))
            return true;
    }
    return false;
}

void cdxCDynamicWndEx::CenterWindow()
{
    QWidget* dialog = Window();
    if (dialog == nullptr)
        return;
    const QWidget* parent = dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr;
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QRect over = parent != nullptr && parent->isVisible() ? parent->frameGeometry() : area;
    QRect placed(QPoint(0, 0), dialog->size());
    placed.moveCenter(over.center());
    // Never off the screen's top or left edge, where it could not be grabbed.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width())));
    placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - placed.height())));
    // By its client area, as a restored position: the frame is not known
    // before the window is first shown.
    dialog->setGeometry(placed);
}

void cdxCDynamicWndEx::RestoreWindowPosition()
{
    m_bRestored = false;
    QWidget* dialog = Window();
    if (dialog == nullptr || m_strPositionKey.isEmpty())
        return;
    QSettings settings;
    settings.beginGroup(PositionGroupName());
    CStoredPosition stored;
    stored.valid = ReadInt(settings, "(valid)");
    stored.left = ReadInt(settings, "Left");
    stored.right = ReadInt(settings, "Right");
    stored.top = ReadInt(settings, "Top");
    stored.bottom = ReadInt(settings, "Bottom");
    stored.visibility = ReadInt(settings, "Visibility");
    stored.state = ReadInt(settings, "State");
    settings.endGroup();

    const std::optional<CDynRect> rect = RestorableRect(stored);
    if (!rect) {
        CenterWindow();
        return;
    }
    // The rectangle is the client area: Qt places a window by it before the
    // frame is known. A size below the minimum is raised to it.
    const QRect wanted(rect->left, rect->top, rect->Width(), rect->Height());
    if (!IsOnSomeScreen(wanted)) {
        dialog->resize(wanted.size());
        CenterWindow();
        return;
    }
    dialog->setGeometry(wanted);
    m_bRestored = true;
    if ((m_nExFlags & flRestoreVisibility) != 0 && stored.visibility)
        dialog->setVisible(*stored.visibility == 1);
}

void cdxCDynamicWndEx::StoreWindowPosition()
{
    const QWidget* dialog = Window();
    if (dialog == nullptr || m_strPositionKey.isEmpty())
        return;
    QSettings settings;
    if (!settings.isWritable())
        return;
    settings.beginGroup(PositionGroupName());
    settings.setValue(QStringLiteral("(valid)"), 0);
    const QRect normal = dialog->isMaximized() || dialog->isMinimized() ? dialog->normalGeometry() : dialog->geometry();
    settings.setValue(QStringLiteral("Left"), normal.left());
    settings.setValue(QStringLiteral("Right"), normal.left() + normal.width());
    settings.setValue(QStringLiteral("Top"), normal.top());
    settings.setValue(QStringLiteral("Bottom"), normal.top() + normal.height());
    settings.setValue(QStringLiteral("Visibility"), dialog->isVisible() ? 1 : 0);
    settings.setValue(QStringLiteral("State"), dialog->isMinimized() ? 0 : dialog->isMaximized() ? 1 : -1);
    settings.setValue(QStringLiteral("(valid)"), 1);
    settings.endGroup();
    settings.sync();
}
