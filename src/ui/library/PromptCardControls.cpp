/*
 * Creates a card's buttons and ratings, each parented to the given widget and connected to one of
 * the card's handlers. The factories set what stays the same for every prompt; the showFavorite()
 * and showArchived() functions set what follows the prompt's flags and can be called again
 * whenever these change. Nothing is stored here, so the caller keeps the returned pointers for
 * those later calls.
 */
#include "PromptCardControls.h"

#include "CardActionButton.h"
#include "CardGhostCopyButton.h"
#include "CardToolbarIconButton.h"
#include "StarRatingView.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"

namespace kestrum::PromptCardControls {

namespace {

QString text(const char* key, AppLanguage language)
{
    return L10n::text(QString::fromLatin1(key), language);
}

// The colours shared by the round icon buttons. Each factory starts from these options and adds
// its own before the button is constructed.
CardToolbarIconButton::Options iconOptions(const QString& symbol)
{
    CardToolbarIconButton::Options options;
    options.symbol = symbol;
    options.defaultBg = KestrumTheme::sidebarActiveRow();
    options.hoverBg = KestrumTheme::sidebarHoverRow();
    return options;
}

// Adapts a handler to the void() signature; a returned value, if there is one, is dropped. An
// unset handler comes out as an empty function, so a button can still tell that there is no
// action.
template <typename F>
std::function<void()> plain(const F& f)
{
    return f ? std::function<void()>(f) : std::function<void()>();
}

} // namespace

// The copy handler is passed on as it is, without plain(), here and in ghostCopyButton(). This is
// the one icon button given a feedback symbol.
CardToolbarIconButton* copyButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    CardToolbarIconButton::Options options = iconOptions(QStringLiteral("doc.on.doc"));
    options.helpText = text("copyPrompt", language);
    options.feedbackSymbol = QStringLiteral("checkmark");
    auto* button = new CardToolbarIconButton(options, parent);
    button->setAction(handlers.copy);
    return button;
}

// Takes no language because the help text depends on the flag: the button starts as an empty heart
// without help text until showFavorite() is called.
CardToolbarIconButton* favoriteButton(QWidget* parent, const PromptCardHandlers& handlers)
{
    CardToolbarIconButton::Options options = iconOptions(QStringLiteral("heart"));
    options.activeColor = KestrumTheme::favoriteActive();
    auto* button = new CardToolbarIconButton(options, parent);
    button->setPlainAction(plain(handlers.favorite));
    return button;
}

// As with the favourite button, the help text is missing until showArchived() sets it.
CardToolbarIconButton* archiveButton(QWidget* parent, const PromptCardHandlers& handlers)
{
    auto* button = new CardToolbarIconButton(iconOptions(QStringLiteral("archivebox")), parent);
    button->setPlainAction(plain(handlers.archive));
    return button;
}

CardToolbarIconButton* deleteButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    CardToolbarIconButton::Options options = iconOptions(QStringLiteral("trash"));
    options.helpText = text("delete", language);
    auto* button = new CardToolbarIconButton(options, parent);
    button->setPlainAction(plain(handlers.askDelete));
    return button;
}

CardGhostCopyButton* ghostCopyButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    auto* button = new CardGhostCopyButton(text("copyPrompt", language), parent);
    button->setAction(handlers.copy);
    return button;
}

namespace {

// The three public ratings differ only in the variant they pass here.
StarRatingView* rating(StarRatingView::Variant variant, QWidget* parent, AppLanguage language,
                       const PromptCardHandlers& handlers)
{
    auto* view = new StarRatingView(variant, language, parent);
    view->setOnRatingChanged(handlers.rate);
    return view;
}

} // namespace

StarRatingView* compactRating(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    return rating(StarRatingView::Variant::compact, parent, language, handlers);
}

StarRatingView* premiumRating(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    return rating(StarRatingView::Variant::premium, parent, language, handlers);
}

StarRatingView* screenshotPremiumRating(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    return rating(StarRatingView::Variant::screenshot, parent, language, handlers);
}

// Runs the same open handler as screenshotAddPromptButton(), but carries its text only as help,
// while that one also shows it as a title.
CardActionButton* primaryActionButton(QWidget* parent, AppLanguage language, const PromptCardHandlers& handlers)
{
    auto* button = new CardActionButton(CardActionButton::Kind::primary, QStringLiteral("text.badge.plus"), parent);
    button->setHelpText(text("addPrompt", language));
    button->setAction(plain(handlers.open));
    return button;
}

// The caller supplies symbol, key and action, so one factory serves several square buttons. For a
// favourite button, the showFavorite() overload for CardActionButton later replaces the symbol and
// help text.
CardActionButton* actionButton(QWidget* parent, const QString& symbol, const QString& key, AppLanguage language,
                               std::function<void()> action)
{
    auto* button = new CardActionButton(CardActionButton::Kind::square, symbol, parent);
    button->setHelpText(L10n::text(key, language));
    button->setAction(std::move(action));
    return button;
}

CardActionButton* screenshotAddPromptButton(QWidget* parent, AppLanguage language,
                                            const PromptCardHandlers& handlers)
{
    auto* button = new CardActionButton(CardActionButton::Kind::outlined, QStringLiteral("text.badge.plus"), parent);
    button->setTitle(text("addPrompt", language));
    button->setHelpText(text("addPrompt", language));
    button->setAction(plain(handlers.open));
    return button;
}

// The heart shows the current state, while the help text names what a click will do: a favourite
// has a filled heart and the "unfavorite" text. A null button is ignored, so a card can call this
// for a control its layout does not have.
void showFavorite(CardToolbarIconButton* button, bool isFavorite, AppLanguage language)
{
    if (!button)
        return;
    button->setSymbol(isFavorite ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
    button->setActive(isFavorite);
    button->setHelpText(text(isFavorite ? "unfavorite" : "favoriteAction", language));
}

// Here the symbol follows the action too: an archived prompt shows the tray with the upward arrow
// and the "restore" text.
void showArchived(CardToolbarIconButton* button, bool isArchived, AppLanguage language)
{
    if (!button)
        return;
    button->setSymbol(isArchived ? QStringLiteral("tray.and.arrow.up") : QStringLiteral("archivebox"));
    button->setHelpText(text(isArchived ? "restore" : "archiveAction", language));
}

void showFavorite(CardActionButton* button, bool isFavorite, AppLanguage language)
{
    if (!button)
        return;
    button->setSymbol(isFavorite ? QStringLiteral("heart.fill") : QStringLiteral("heart"));
    button->setHelpText(text(isFavorite ? "unfavorite" : "favoriteAction", language));
    // This kind of button is marked by a tint instead of an active flag; for a prompt that is not
    // a favourite the tint is an invalid QColor.
    button->setTint(isFavorite ? KestrumTheme::accent() : QColor());
}

} // namespace kestrum::PromptCardControls
