#pragma once

#include "core/settings/AppLanguage.h"

#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QPalette;
class QPixmap;
class QWidget;

namespace kestrum {

struct PromptItem;

// The quick-look detail's building blocks that only show a prompt's values:
// nothing here acts on the store.
namespace QuickLookParts {

// A label that shows its text as plain text, whatever it holds.
QLabel* plainLabel(const QString& text, const QFont& font);
QFrame* divider();
// A rounded box with a faint outline around `content`.
QFrame* roundedBox(QWidget* content, int padding, int radius, const QString& fill, double outlineOpacity);
// The fixed-width, scrolling information column beside a picture.
QWidget* infoColumn(QWidget* top);
// Uses and creation date in the secondary colour.
QWidget* footer(const PromptItem& prompt, AppLanguage language, const QPalette& palette);
// The prompt's tags as coloured chips in a flow; nullptr without tags.
QWidget* tags(const PromptItem& prompt, AppLanguage language);
// "Title: value", the value cut at the tail; `icon` replaces the symbol when set.
QWidget* factRow(const QString& symbol, const QString& titleKey, const QString& value, const QPixmap& icon,
                 AppLanguage language, const QPalette& palette);

} // namespace QuickLookParts
} // namespace kestrum
