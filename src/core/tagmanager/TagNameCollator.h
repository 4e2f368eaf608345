#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace kestrum {

// Name order for one interface language, ignoring letter case: with
// `numeric`, runs of digits compare by value ("tag2" before "tag10"), as file
// managers sort names. The locale is given explicitly, never the process's.
class TagNameCollator {
public:
    TagNameCollator(const QString& languageCode, bool numeric);
    ~TagNameCollator();
    TagNameCollator(const TagNameCollator&) = delete;
    TagNameCollator& operator=(const TagNameCollator&) = delete;

    // < 0, 0 or > 0.
    int compare(const QString& a, const QString& b) const;
    // Bytes that compare (memcmp) as compare() does.
    QByteArray sortKey(const QString& text) const;

private:
    std::unique_ptr<icu::Collator> m_collator;
};

} // namespace kestrum
