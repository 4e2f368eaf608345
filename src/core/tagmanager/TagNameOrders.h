#pragma once

#include "TagNameCollator.h"

#include <QString>
#include <memory>

namespace kestrum {

// The two name orders of the tags window for one language, each made on
// first use: making a collator loads the locale's rules (milliseconds), so
// a window made on the main thread takes the orders its first read made on
// a worker instead of making its own. Used by one thread at a time.
class TagNameOrders {
public:
    explicit TagNameOrders(QString languageCode)
        : m_language(std::move(languageCode))
    { }

    const QString& language() const { return m_language; }
    // Numeric: the records' order.
    const TagNameCollator& names()
    {
        if (!m_names)
            m_names = std::make_unique<TagNameCollator>(m_language, true);
        return *m_names;
    }
    // The tie-break of the popularity orders.
    const TagNameCollator& displays()
    {
        if (!m_displays)
            m_displays = std::make_unique<TagNameCollator>(m_language, false);
        return *m_displays;
    }

private:
    QString m_language;
    std::unique_ptr<TagNameCollator> m_names;
    std::unique_ptr<TagNameCollator> m_displays;
};

} // namespace kestrum
