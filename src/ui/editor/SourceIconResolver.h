#pragma once

#include <QPixmap>
#include <QString>

#include <optional>

namespace kestrum {

// The icon of a prompt's source application, cached for the life of the
// process under the lower-cased source name (a name resolved without an
// application keeps the fallback symbol). The identifier is used only as an
// icon-theme name, and only when it is a plain desktop-file id.
class SourceIconResolver {
public:
    static QPixmap resolve(const QString& sourceName, const std::optional<QString>& identifier, int side = 16);
    static bool isPlainIdentifier(const QString& identifier);
};

} // namespace kestrum
