/*
 * Converts a key combination between its stored form, the text shown to the user and compact JSON.
 * The modifier table drives the display text, so its order fixes the order of the names. Reading
 * JSON checks only types and number ranges; whether the key is known and a modifier is set is left
 * to isUsable, so a decoded value still needs that check before it is used.
 */
#include "HotkeySpec.h"

#include "core/hotkeys/HotkeyKeyTable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <limits>

namespace kestrum {

namespace {

struct ModifierName {
    quint64 bit;
    const char* name;
};

// Display order.
constexpr ModifierName kModifierNames[] = {
    {hotkeymodifierbits::control, "Ctrl"},
    {hotkeymodifierbits::option, "Alt"},
    {hotkeymodifierbits::shift, "Shift"},
    {hotkeymodifierbits::command, "Super"},
};

} // namespace

// For 0xA0000 the option bit 0x80000 and the shift bit 0x20000 match, giving Alt and Shift.
QStringList modifierSymbols(quint64 modifiers)
{
    QStringList names;
    for (const ModifierName& m : kModifierNames) {
        if (modifiers & m.bit)
            names << QString::fromLatin1(m.name);
    }
    return names;
}

QString keyDisplayName(const QString& keySymbol)
{
    if (keySymbol == QStringLiteral("\u238B"))
        return QStringLiteral("Esc");
    if (keySymbol == QStringLiteral("Delete"))
        return QStringLiteral("Backspace");
    return keySymbol;
}

QString HotkeySpec::modifierSymbols() const
{
    QString text;
    // Qualified, because the member of the same name hides the free function.
    for (const QString& name : kestrum::modifierSymbols(modifiers))
        text += name + QLatin1Char('+');
    return text;
}

QString HotkeySpec::displayText() const
{
    return modifierSymbols() + keyDisplayName(keySymbol);
}

bool HotkeySpec::isUsable() const
{
    // Masked, so stray bits outside the four do not count as a modifier.
    if ((modifiers & hotkeymodifierbits::all) == 0)
        return false;
    if (!HotkeyKeyTable::isKnownKeyCode(keyCode))
        return false;
    // Code 0 is also what an unset value looks like; only the A key's own
    // symbol makes it a real key.
    return keyCode != 0 || keySymbol == QStringLiteral("A");
}

QByteArray HotkeySpec::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("keyCode"), int(keyCode));
    // QJsonValue has no unsigned integer form, hence the signed cast; fromJson refuses negatives.
    object.insert(QStringLiteral("modifiers"), qint64(modifiers));
    object.insert(QStringLiteral("keySymbol"), keySymbol);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<HotkeySpec> HotkeySpec::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    const QJsonValue code = object.value(QStringLiteral("keyCode"));
    const QJsonValue mods = object.value(QStringLiteral("modifiers"));
    const QJsonValue symbol = object.value(QStringLiteral("keySymbol"));
    // A missing member reads as undefined and fails here too.
    if (!code.isDouble() || !mods.isDouble() || !symbol.isString())
        return std::nullopt;

    // toInteger gives the fallback for fractions and values beyond 64 bits.
    constexpr qint64 invalid = -1;
    const qint64 codeValue = code.toInteger(invalid);
    const qint64 modsValue = mods.toInteger(invalid);
    // A code of 1.5 has become -1 and is refused; 65535 passes and 65536 does not.
    if (codeValue < 0 || codeValue > std::numeric_limits<quint16>::max() || modsValue < 0)
        return std::nullopt;

    HotkeySpec spec;
    spec.keyCode = quint16(codeValue);
    spec.modifiers = quint64(modsValue);
    spec.keySymbol = symbol.toString();
    return spec;
}

} // namespace kestrum
