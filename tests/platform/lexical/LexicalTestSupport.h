/*
 * Builds a throwaway system root for lexical tests and supplies two checks on the vectors that
 * come out. The constructor lays out the directories, links the dictionary and writes the
 * thesaurus through writeThesaurus(), which a test can call again to replace the text. root() and
 * cache() lie in one temporary directory, so both vanish with the object.
 */
#pragma once

#include "platform/SentenceEmbedder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <optional>

namespace kestrum::test {

// A system root holding only what the tests put there: the real English
// Hunspell dictionary (linked) and a small thesaurus written by the test.
class MiniLexicalRoot {
public:
    // The number after a headword counts the meaning lines that follow: happy|2 has an (adj) and
    // an (antonym) line, car|1 has one. Keep the two in step when editing.
    static constexpr const char* thesaurus =
        "UTF-8\n"
        "car|1\n(noun)|automobile|auto|motorcar|vehicle (generic term)\n"
        "automobile|1\n(noun)|car|auto|motorcar|vehicle (generic term)\n"
        "doctor|1\n(noun)|physician|medic|health professional (generic term)\n"
        "physician|1\n(noun)|doctor|medic\n"
        "banana|1\n(noun)|plantain|fruit (generic term)\n"
        "cloud|1\n(noun)|mist|haze\n"
        "happy|2\n(adj)|glad|cheerful\n(antonym)|sad\n";

    MiniLexicalRoot()
    {
        // The directories must exist first: neither link() nor open() creates missing parents.
        QDir(m_dir.path()).mkpath("usr/share/hunspell");
        QDir(m_dir.path()).mkpath("usr/share/mythes");
        QFile::link("/usr/share/hunspell/en_US.aff", m_dir.filePath("usr/share/hunspell/en_US.aff"));
        QFile::link("/usr/share/hunspell/en_US.dic", m_dir.filePath("usr/share/hunspell/en_US.dic"));
        writeThesaurus(thesaurus);
    }

    QString root() const { return m_dir.path(); }
    QString cache() const { return m_dir.filePath("cache"); }
    QString thesaurusPath() const { return m_dir.filePath("usr/share/mythes/th_en_US_v2.dat"); }

    void writeThesaurus(const QByteArray& text) const
    {
        QFile f(thesaurusPath());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }

private:
    QTemporaryDir m_dir;
};

inline double cosineOf(const std::optional<SentenceVector>& a, const std::optional<SentenceVector>& b)
{
    // Ordered comparisons with NaN are false, so EXPECT_GT and EXPECT_LT fail on a missing vector
    // or a size mismatch.
    if (!a || !b || a->size() != b->size())
        return std::nan("");
    double dot = 0, na = 0, nb = 0;
    for (qsizetype i = 0; i < a->size(); ++i) {
        dot += (*a)[i] * (*b)[i];
        na += (*a)[i] * (*a)[i];
        nb += (*b)[i] * (*b)[i];
    }
    // Dividing by both lengths lets callers pass vectors that are not normalised; a zero vector
    // gives 0/0, again NaN.
    return dot / std::sqrt(na * nb);
}

inline bool isUnitAndFinite(const SentenceVector& v)
{
    double n = 0;
    for (double x : v) {
        if (!std::isfinite(x))
            return false;
        n += x * x;
    }
    // This compares the squared length, which needs no root: a length of 1 + e gives about 1 + 2e
    // here.
    return std::abs(n - 1.0) < 1e-9;
}

} // namespace kestrum::test
