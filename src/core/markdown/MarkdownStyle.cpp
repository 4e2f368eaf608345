/*
 * Builds a style from one palette colour: the four label levels share the text colour and differ
 * only in opacity.
 */
#include "MarkdownStyle.h"

#include "TextStyle.h"

#include <QGuiApplication>

namespace kestrum {

namespace {

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

MarkdownStyle MarkdownStyle::fromPalette(const QPalette& palette)
{
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    MarkdownStyle style;
    style.uiFont = systemFont(13);
    style.monospacedFont = monospacedSystemFont(13);
    style.label = text;
    style.secondaryLabel = withOpacity(text, 0.6);
    style.tertiaryLabel = withOpacity(text, 0.35);
    style.quaternaryLabel = withOpacity(text, 0.25);
    return style;
}

MarkdownStyle MarkdownStyle::standard()
{
    return fromPalette(QGuiApplication::palette());
}

QColor MarkdownStyle::codeBackground() const
{
    return withOpacity(quaternaryLabel, 0.35);
}

} // namespace kestrum
