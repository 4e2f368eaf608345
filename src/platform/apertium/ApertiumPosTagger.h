#pragma once

#include "platform/PosTagger.h"
#include "platform/apertium/lttoolbox/LttoolboxAnalyser.h"
#include "platform/process/FilterProcess.h"

#include <QHash>
#include <memory>

namespace kestrum {

// Lexical class and lemma from Apertium's language data: the pair's
// morphological analyser (in-process), its constraint grammar where the pair
// has one (cg-proc) and its statistical tagger (apertium-tagger), chained
// without a shell, each child with time and output caps. The children keep
// running between texts while texts come (null-flush mode); one that fails
// is replaced by a run of its own for the text.
//   en: eng-spa, es: spa-eng, fr: fr-es, it: ita-spa, ru: rus-ukr.
// Russian data has no working tagger model here: the first reading that the
// constraint grammar leaves is taken. Words the analyser does not know come
// back without class and lemma.
class ApertiumPosTagger : public PosTagger {
public:
    explicit ApertiumPosTagger(QString dataDir = QStringLiteral("/usr/share/apertium"),
                               QString binDir = QStringLiteral("/usr/bin"));
    ~ApertiumPosTagger() override;

    bool supports(const QString& language) const override;
    QList<PosToken> tag(const QString& text, const QString& language) const override;
    // The analyser's transducer and a processor for the next text.
    void prepare(const QString& language) const override;
    void release() const override;

    // Maps an Apertium part-of-speech tag ("n", "adj", "vblex", ...) to a
    // lexical class; nothing for punctuation tags.
    static std::optional<LexicalClass> lexicalClassForTag(const QString& tag);
    static bool isPunctuationTag(const QString& tag);

private:
    struct Setup {
        std::unique_ptr<LttoolboxAnalyser> analyser;
        QString grammar;     // cg-proc rules, empty when the pair has none
        QString taggerModel; // apertium-tagger model, empty when not used
        std::unique_ptr<FilterProcess> grammarFilter;
        std::unique_ptr<FilterProcess> taggerFilter;
    };

    // `filter`'s answer, or a run of the program alone when it has none.
    static std::optional<QByteArray> runStage(FilterProcess& filter, const QString& program,
                                              const QStringList& arguments, const QByteArray& input);

    QString m_binDir;
    QHash<QString, std::shared_ptr<Setup>> m_setups;
};

} // namespace kestrum
