#pragma once

#include "LibraryRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace kestrum {

// Builds the window's rows for the whole library, each equal to
// LibraryRecord::from(prompt, TagDisplayNames::tags(prompt, language)).
// A library repeats a small set of tag records, sources and categories over
// many prompts, so each distinct name is localized and folded once.
class LibraryRows {
public:
    explicit LibraryRows(const QString& language);

    LibraryRecord row(const PromptItem& prompt);
    QList<LibraryRecord> rows(const QList<PromptItem>& prompts);

private:
    struct Name {
        QString shown;
        QString key;    // shown, lower-cased: what the duplicate test compares
        QString folded; // search form
    };
    const Name& tagName(const TagEntity& tag);
    const QString& folded(const QString& text);

    QString m_language;
    QHash<std::pair<QString, QString>, Name> m_tagNames; // by canonical name and translations data
    QHash<QString, QString> m_folded; // short repeated fields: sources
};

} // namespace kestrum
