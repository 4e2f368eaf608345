/*
 * Chooses the keystroke that copies a window's selection from the two parts of its WM_CLASS. Both
 * parts are lower-cased and looked up in two fixed tables, first the terminals without a copy key,
 * then those that copy with Ctrl+Shift+C. A window found in neither is treated as an ordinary
 * program.
 */
#include "TerminalEmulators.h"

#include <QSet>

namespace kestrum {

namespace {

// Lower-case WM_CLASS parts of terminals whose copy key is Ctrl+Shift+C.
const QSet<QString>& copiesWithControlShiftC()
{
    // Entries are compared whole and must be lower-case, since the lookup lower-cases only the
    // window's parts; "Konsole" here would match nothing.
    static const QSet<QString> names{
        QStringLiteral("gnome-terminal"), QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.terminal"), QStringLiteral("kgx"), QStringLiteral("org.gnome.console"),
        QStringLiteral("konsole"), QStringLiteral("org.kde.konsole"), QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"), QStringLiteral("mate-terminal"), QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"), QStringLiteral("terminator"), QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"), QStringLiteral("kitty"), QStringLiteral("alacritty"),
        QStringLiteral("sakura"), QStringLiteral("terminology"), QStringLiteral("guake"),
        QStringLiteral("tilda"), QStringLiteral("cool-retro-term"), QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"), QStringLiteral("deepin-terminal"),
        QStringLiteral("io.elementary.terminal"), QStringLiteral("pantheon-terminal"),
        QStringLiteral("termite"), QStringLiteral("hyper"), QStringLiteral("foot"),
        QStringLiteral("ptyxis"), QStringLiteral("org.gnome.ptyxis"), QStringLiteral("blackbox"),
        QStringLiteral("com.raggesilver.blackbox"), QStringLiteral("contour"), QStringLiteral("roxterm"),
        QStringLiteral("lilyterm"), QStringLiteral("cutefish-terminal"), QStringLiteral("x-terminal-emulator"),
    };
    return names;
}

// Terminals where Ctrl+Shift+C sends the same interrupt as Ctrl+C.
const QSet<QString>& hasNoCopyKey()
{
    static const QSet<QString> names{
        QStringLiteral("xterm"), QStringLiteral("uxterm"), QStringLiteral("rxvt"),
        QStringLiteral("urxvt"), QStringLiteral("rxvt-unicode"), QStringLiteral("st"),
        QStringLiteral("st-256color"), QStringLiteral("eterm"), QStringLiteral("aterm"),
        QStringLiteral("mrxvt"), QStringLiteral("xvt"), QStringLiteral("9term"),
        QStringLiteral("mlterm"), QStringLiteral("kterm"), QStringLiteral("pterm"),
        QStringLiteral("putty"),
    };
    return names;
}

} // namespace

TerminalEmulators::CopyKeystroke TerminalEmulators::copyKeystroke(const QString& instance, const QString& windowClass)
{
    const QString parts[] = {instance.toLower(), windowClass.toLower()};
    // Both parts go through this table before the other one is tried, so a terminal without a copy
    // key wins. Instance "x-terminal-emulator" with class "XTerm" gives none, although the
    // instance is listed among the Ctrl+Shift+C terminals.
    for (const QString& part : parts) {
        if (!part.isEmpty() && hasNoCopyKey().contains(part))
            return CopyKeystroke::none;
    }
    // One matching part is enough: an unlisted instance with class "Kitty" still gives
    // Ctrl+Shift+C.
    for (const QString& part : parts) {
        if (!part.isEmpty() && copiesWithControlShiftC().contains(part))
            return CopyKeystroke::controlShiftC;
    }
    // A terminal missing from both tables ends here too and would get Ctrl+C, its interrupt, so
    // new terminals must be added above.
    return CopyKeystroke::controlC;
}

} // namespace kestrum
