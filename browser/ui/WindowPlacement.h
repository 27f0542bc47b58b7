#pragma once
// Remembers where a window was, by name, in the program's settings store, so
// that it reopens where the user left it.

#include <QString>

class QWidget;

class CWindowPlacement {
public:
    CWindowPlacement() = default;

    // Stores the window's geometry and maximised state under name.
    void Save(const QString& name, const QWidget* window) const;
    // A placement of this name is stored.
    [[nodiscard]] bool IsStored(const QString& name) const;
    // Puts the window back where it was saved, when something was saved.
    // Gives 1 when a position was restored, else 0.
    int Restore(const QString& name, QWidget* window, int showState = 1) const;
    // As Restore; the caller sizes the window itself when this gives 0.
    int RestoreEx(const QString& name, QWidget* window, int showState = 1, unsigned flags = 0) const;

    [[nodiscard]] static QString SettingsKey(const QString& name);
};
