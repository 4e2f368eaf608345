#pragma once

#include "core/settings/AppLanguage.h"

#include <QString>

namespace kestrum {

// The name of the language `code` ("fr", "zh-Hans") in the interface
// language, capitalised for a list; the code itself when there is no name.
QString languageDisplayName(const QString& code, AppLanguage language);

} // namespace kestrum
