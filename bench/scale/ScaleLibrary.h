#pragma once

#include <QString>
#include <QStringList>

namespace kestrum::bench {

// Writes a library of `count` prompts as the application keeps it: the store
// with its real schema (written through the store code) and one text file
// per prompt in the data folder. Each prompt has five tags from a shared
// vocabulary; half of the tag names carry all six interface languages, the
// others only English, as a library captured while translations were
// missing. One prompt has a category of its own, and up to 1,000 prompts
// (every tenth) come from a source of their own. Every `screenshotEvery`-th prompt (0: none) is a screenshot with
// a small image file and recognised text.
class ScaleLibrary {
public:
    struct Options {
        int count = 0;
        int screenshotEvery = 0;
    };

    // `root` is the application's folder (store.sqlite, Data/). False with
    // the reason in `error` when a file or a row cannot be written.
    static bool write(const QString& root, const Options& options, QString* error);

    // The text of prompt `i`: distinct per prompt, words from a small
    // vocabulary so that searches find many of them.
    static QString textOf(int i);
    // Words that occur in many texts, for search keystrokes.
    static QStringList searchWords();

    // What the window steps work on: a category that holds one prompt, a
    // source that holds bulkCount() prompts, a tag shared by many, and how
    // many favourites are not from that source.
    static QString soloCategory();
    static QString bulkSource();
    static int bulkCount(int count);
    static bool isBulk(int i, int count);
    static QString tagToRename();
    // The names the steps give them.
    static QString categoryRenamedTo();
    static QString tagRenamedTo();
    static bool isFavourite(int i);
    static int favouritesOutsideBulk(int count);
};

} // namespace kestrum::bench
