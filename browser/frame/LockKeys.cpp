/*
 * Reads whether Caps, Num and Scroll Lock are lit through the X keyboard extension, when built
 * with it and running on an X11 display; otherwise it reports nothing.
 */
#include "browser/frame/LockKeys.h"

#include <QGuiApplication>

#if defined(ORDAVIS_HAVE_XKB)
#include <X11/XKBlib.h>
#endif

std::optional<CLockKeys> ReadLockKeys()
{
#if defined(ORDAVIS_HAVE_XKB)
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return std::nullopt;
    // By name: which indicator bit a lock key lights depends on the keymap.
    auto lit = [display](const char* name) {
        // With only_if_exists set to True, an indicator name the server does not know gives None,
        // and that key reads as off.
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        // A failed query also reads as off.
        return atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
    };
    return CLockKeys{lit("Caps Lock"), lit("Num Lock"), lit("Scroll Lock")};
#else
    return std::nullopt;
#endif
}
