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
// Reads the tag records' texts only (never their cached decoded copy), so
// prompts shared with another thread can be made into rows.
class LibraryRows {
public:
    explicit LibraryRows(const QString& language);

    // A tag record's name as the window shows and searches it.
    struct Name {
        QString shown;
        QString key;    // shown, lower-cased: what the duplicate test compares
        QString folded; // search form
    };
    static Name nameOf(const QString& canonical, const QString& translationsData, const QString& language);
    // Adds a tag of the prompt's relation to a row's tags as shown and their
    // search forms, unless a name equal ignoring case came before (`keys`
    // holds those of the row so far).
    static void addTag(QStringList& shown, QStringList& folded, QStringList& keys, const Name& name);
    // The row's tags from its tag lines, for a prompt without a relation.
    void setStoredTags(LibraryRecord& row, const QString& tagsStorage);
    // The search form of a short, often repeated text (sources).
    const QString& folded(const QString& text);

    LibraryRecord row(const PromptItem& prompt);
    QList<LibraryRecord> rows(const QList<PromptItem>& prompts);

    const QString& language() const { return m_language; }

private:
    const Name& tagName(const TagEntity& tag);

    QString m_language;
    QHash<std::pair<QString, QString>, Name> m_tagNames; // by canonical name and translations data
    QHash<QString, QString> m_folded; // short repeated fields: sources
};

} // namespace kestrum
