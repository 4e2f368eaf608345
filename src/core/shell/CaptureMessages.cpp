/*
 * Chooses the text, symbol and tint of the toasts for captures and hot keys. A capture outcome is
 * first turned into a text key, and messageToast() then derives the look from that key alone. The
 * hot-key toasts instead fill the placeholders {h}, for the combination, and {a}, for the action's
 * title, in a translated template. Nothing here is kept between calls; the language is passed in
 * each time.
 */
#include "core/shell/CaptureMessages.h"

#include "core/l10n/L10n.h"

#include <QSet>

namespace kestrum::CaptureMessages {

namespace {

const QString checkSymbol = QStringLiteral("checkmark.circle.fill");
const QString warningSymbol = QStringLiteral("exclamationmark.circle.fill");
const QString cancelSymbol = QStringLiteral("xmark.circle.fill");
const QString conflictSymbol = QStringLiteral("exclamationmark.triangle.fill");

// The keys shown as warnings. A key missing here still gets a toast, but with the green check
// mark, so a new warning text must be added to this set too.
const QSet<QString>& warningKeys()
{
    static const QSet<QString> keys = {
        QStringLiteral("captureDuplicate"),
        QStringLiteral("captureFailed"),
        QStringLiteral("captureNoSelection"),
        QStringLiteral("captureTextTooLong"),
        QStringLiteral("captureAccessibilityRequired"),
        QStringLiteral("captureSourceUnavailable"),
        QStringLiteral("accessibilityStillDisabled"),
    };
    return keys;
}

// Replaces every `token` in one pass, so a replacement is never scanned again.
QString replaceToken(const QString& text, const QString& token, const QString& replacement)
{
    QString out;
    out.reserve(text.size() + replacement.size());
    qsizetype from = 0;
    while (true) {
        // Searches the original text, not the output, which is what keeps replacements from being
        // scanned. The token must not be empty, since the search advances by its length.
        const qsizetype at = text.indexOf(token, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // With "{h} is set" and the token "{h}", the match at 0 moves `from` to 3, and " is set"
        // is copied after the loop.
        from = at + token.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

} // namespace

QString outcomeMessageKey(const CaptureOutcome& outcome)
{
    switch (outcome.kind) {
    case CaptureOutcome::Kind::saved:
        // Only a screenshot has a text of its own; every other saved type shares "promptSaved".
        return outcome.savedType == PromptCaptureType::screenshot ? QStringLiteral("screenshotSaved")
                                                                  : QStringLiteral("promptSaved");
    case CaptureOutcome::Kind::duplicate:
        return QStringLiteral("captureDuplicate");
    case CaptureOutcome::Kind::failed:
        // Leaves the switch for the return below, which also answers for a kind outside the enum.
        break;
    }
    return QStringLiteral("captureFailed");
}

ToastMessage messageToast(const QString& key, AppLanguage language)
{
    const QString text = L10n::text(key, language);
    // The order of the tests gives three looks: orange for the warning set, the secondary tint for
    // a cancelled capture, green for everything else.
    if (warningKeys().contains(key))
        return {text, warningSymbol, ToastTint::orange};
    if (key == QLatin1String("captureCancelled"))
        return {text, cancelSymbol, ToastTint::secondary};
    return {text, checkSymbol, ToastTint::green};
}

QString hotkeyActionTitle(HotkeyAction action, AppLanguage language)
{
    // Stays empty if no case matches, so a new action needs its own case here to get a title.
    QString key;
    switch (action) {
    case HotkeyAction::copyPrompt: key = QStringLiteral("copyPrompt"); break;
    case HotkeyAction::screenCapture: key = QStringLiteral("screenCaptureHotkey"); break;
    case HotkeyAction::hudToggle: key = QStringLiteral("openKestrumHotkey"); break;
    case HotkeyAction::copyTextPhoto: key = QStringLiteral("copyTextPhotoHotkey"); break;
    case HotkeyAction::hudDismiss: key = QStringLiteral("closeKestrumHotkey"); break;
    case HotkeyAction::openSettings: key = QStringLiteral("openSettingsHotkey"); break;
    }
    return L10n::text(key, language);
}

// Returns nothing for a cancelled change, so the caller has no toast to show.
std::optional<ToastMessage> hotkeyChangeToast(HotkeyAction action, const HotkeyChangeResult& result,
                                              AppLanguage language)
{
    Q_UNUSED(action);
    const QString display = result.spec.displayText();
    switch (result.kind) {
    case HotkeyChangeResult::Kind::saved: {
        // {a} is filled with nothing, so a template that contains it shows no action name after a
        // successful change.
        const QString text = replaceToken(L10n::text(QStringLiteral("hotkeySaved"), language), QStringLiteral("{a}"), {});
        return ToastMessage{replaceToken(text, QStringLiteral("{h}"), display), checkSymbol, ToastTint::green};
    }
    case HotkeyChangeResult::Kind::conflict: {
        // The title is that of the action already holding the combination, not of the one being
        // changed; without a known holder, {a} becomes empty.
        const QString other = result.conflictingAction ? hotkeyActionTitle(*result.conflictingAction, language) : QString();
        // The action's title may itself hold "{h}": fill {h} first, then {a}.
        const QString text = replaceToken(L10n::text(QStringLiteral("hotkeyConflict"), language), QStringLiteral("{h}"), display);
        return ToastMessage{replaceToken(text, QStringLiteral("{a}"), other), conflictSymbol, ToastTint::orange};
    }
    case HotkeyChangeResult::Kind::cancelled:
        break;
    }
    return std::nullopt;
}

// Has the same symbol and tint as a conflict, but names the action whose own combination could not
// be had.
ToastMessage hotkeyUnavailableToast(HotkeyAction action, const HotkeySpec& spec, AppLanguage language)
{
    // As above: {h} first, so a "{h}" inside the title stays as it is.
    const QString text =
        replaceToken(L10n::text(QStringLiteral("hotkeyUnavailable"), language), QStringLiteral("{h}"), spec.displayText());
    return ToastMessage{replaceToken(text, QStringLiteral("{a}"), hotkeyActionTitle(action, language)), conflictSymbol,
                        ToastTint::orange};
}

ToastMessage hotkeysUnavailableToast(const QList<std::pair<HotkeyAction, HotkeySpec>>& refused, AppLanguage language)
{
    // A single refusal uses the singular message, which has a place for the action's title; the
    // plural one gets both parts through {h}.
    if (refused.size() == 1)
        return hotkeyUnavailableToast(refused.first().first, refused.first().second, language);
    QStringList items;
    // Two refusals with combinations X and Y and titles T and U are joined as "X (T), Y (U)".
    for (const auto& [action, spec] : refused)
        items << spec.displayText() + QStringLiteral(" (") + hotkeyActionTitle(action, language) + QLatin1Char(')');
    // One replacement is enough, as the titles are already inside the joined list, and a "{h}" in
    // one of them is left alone.
    const QString text = replaceToken(L10n::text(QStringLiteral("hotkeysUnavailable"), language), QStringLiteral("{h}"),
                                      items.join(QStringLiteral(", ")));
    return ToastMessage{text, conflictSymbol, ToastTint::orange};
}

} // namespace kestrum::CaptureMessages
