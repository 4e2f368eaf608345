/*
 * Defines the shared interface colours, built by small helpers from fractions of 0 to 1. Each
 * fixed colour is a function-local static, created on the first call and unchanged afterwards.
 * Plain colours are returned as copies, while the adaptive ones are returned by reference to that
 * static. The control fill and border are computed from the given palette on every call, so they
 * keep no state.
 */
#include "KestrumTheme.h"

namespace kestrum {
namespace {

QColor rgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QColor grey(double v, double a = 1.0)
{
    return rgb(v, v, v, a);
}

// Takes the colour by value, so the caller's colour keeps its alpha. The new alpha replaces the
// old one and is not multiplied with it.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

QColor KestrumTheme::accent()
{
    static const QColor c = rgb(0.145, 0.388, 0.922);
    return c;
}

QColor KestrumTheme::windowBackground()
{
    static const QColor c = grey(239.0 / 255.0);
    return c;
}

const AdaptiveColor& KestrumTheme::surface()
{
    // The static lives until program exit, which keeps the returned reference valid for callers
    // that hold on to it.
    static const AdaptiveColor c = adaptiveColor(grey(242.0 / 255.0), rgb(0.17, 0.17, 0.18));
    return c;
}

const AdaptiveColor& KestrumTheme::cardSurface()
{
    static const AdaptiveColor c = adaptiveColor(QColor(Qt::white), rgb(0.2, 0.2, 0.21));
    return c;
}

QColor KestrumTheme::cardBorder()
{
    static const QColor c = rgb(0.35, 0.35, 0.37, 0.18);
    return c;
}

const AdaptiveColor& KestrumTheme::cardShadowContact()
{
    static const AdaptiveColor c = adaptiveColor(grey(0.0, 0.08), grey(0.0, 0.2));
    return c;
}

const AdaptiveColor& KestrumTheme::cardShadowFloat()
{
    static const AdaptiveColor c = adaptiveColor(grey(0.0, 0.04), grey(0.0, 0.12));
    return c;
}

QColor KestrumTheme::floatingControlSurface()
{
    static const QColor c = grey(0.988);
    return c;
}

QColor KestrumTheme::sidebarActiveRow()
{
    static const QColor c = grey(0.91);
    return c;
}

QColor KestrumTheme::sidebarHoverRow()
{
    static const QColor c = rgb(222.0 / 255.0, 221.0 / 255.0, 222.0 / 255.0);
    return c;
}

QColor KestrumTheme::sidebarRowSecondary()
{
    static const QColor c = rgb(0.33, 0.33, 0.34);
    return c;
}

QColor KestrumTheme::segmentActive()
{
    static const QColor c = grey(239.0 / 255.0);
    return c;
}

QColor KestrumTheme::segmentHover()
{
    static const QColor c = grey(227.0 / 255.0);
    return c;
}

QColor KestrumTheme::primary(const QPalette& palette)
{
    // With no colour group named, QPalette answers for its current group, so a palette set to
    // disabled gives the disabled text colour.
    return palette.color(QPalette::WindowText);
}

QColor KestrumTheme::controlFill(const QPalette& palette)
{
    // Only the alpha differs from the text colour: dark text gives a faint dark tint, light text a
    // faint light one.
    return withAlpha(primary(palette), 0.06);
}

QColor KestrumTheme::controlBorder(const QPalette& palette)
{
    return withAlpha(primary(palette), 0.12);
}

const AdaptiveColor& KestrumTheme::controlShadow()
{
    static const AdaptiveColor c = adaptiveColor(grey(0.0, 0.04), grey(0.0, 0.1));
    return c;
}

QColor KestrumTheme::favoriteActive()
{
    static const QColor c = rgb(1.0, 0.176, 0.333);
    return c;
}

QColor KestrumTheme::photoBackground()
{
    static const QColor c(Qt::black);
    return c;
}

QColor KestrumTheme::toolbarCategoryIcon()
{
    static const QColor c = rgb(0.55, 0.36, 0.96);
    return c;
}

QColor KestrumTheme::toolbarSourceIcon()
{
    static const QColor c = rgb(0.05, 0.65, 0.65);
    return c;
}

AdaptiveColor KestrumTheme::adaptiveColor(const QColor& light, const QColor& dark)
{
    return AdaptiveColor(light, dark);
}

} // namespace kestrum
