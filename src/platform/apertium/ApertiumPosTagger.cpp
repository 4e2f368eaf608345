/*
 * Tags words by sending a text through a chain of stages: the in-process analyser lists the
 * readings of each word, cg-proc and apertium-tagger narrow them where the language has these
 * stages, and the first reading left decides class and lemma. The constructor builds one setup per
 * language, and the other methods look it up by language code. Positions are found in a sanitised
 * copy of the text that has the same length, so they hold in the caller's text too.
 */
#include "ApertiumPosTagger.h"

#include "platform/apertium/ApertiumStream.h"
#include "platform/process/BoundedProcess.h"

#include <QFileInfo>

namespace kestrum {

namespace {

// One row of the language table, from which the constructor builds a Setup.
struct PairData {
    const char* language;
    const char* package;  // folder below the data dir
    const char* mode;     // file stem inside it
    bool dictionaryCase;  // lt-proc -w, as the pair's own pipeline runs it
    bool grammar;         // the pipeline runs cg-proc
    bool tagger;          // the tagger model works for this pair
};

// The first half of a mode is the language being analysed, so "en" and "es" can share a package:
// "es" reads apertium-eng-spa/spa-eng.automorf.bin below the data folder.
constexpr PairData kPairs[] = {
    {"en", "apertium-eng-spa", "eng-spa", false, false, true},
    {"es", "apertium-eng-spa", "spa-eng", false, false, true},
    {"fr", "apertium-fr-es", "fr-es", false, false, true},
    {"it", "apertium-spa-ita", "ita-spa", true, true, true},
    // The rus-ukr tagger model aborts on ordinary sentences.
    {"ru", "apertium-rus-ukr", "rus-ukr", true, true, false},
};

// Caps for one stage, 20 seconds and 64 MiB of output, given both to the long-running filters and
// to the single runs in runStage.
ProcessLimits stageLimits()
{
    ProcessLimits limits;
    limits.timeoutMs = 20000;
    limits.maxOutputBytes = 64 * 1024 * 1024;
    return limits;
}

bool readable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// A folder usually has its execute bit set, so isFile must hold as well.
bool executable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

// Makes a setup for each table row without testing here whether its files and programs exist;
// supports does that. The body must use m_binDir, because the parameter binDir has been moved
// from.
ApertiumPosTagger::ApertiumPosTagger(QString dataDir, QString binDir)
    : m_binDir(std::move(binDir))
{
    for (const PairData& pair : kPairs) {
        const QString base = dataDir + u'/' + QLatin1String(pair.package) + u'/' + QLatin1String(pair.mode);
        // The hash needs values it can copy, and a Setup with its unique_ptr members cannot be
        // copied, hence the shared pointer.
        auto setup = std::make_shared<Setup>();
        setup->analyser = std::make_unique<LttoolboxAnalyser>(base + QStringLiteral(".automorf.bin"), pair.dictionaryCase);
        if (pair.grammar) {
            setup->grammar = base + QStringLiteral(".rlx.bin");
            // With -z the program flushes its answer at each null byte, so one process can serve
            // text after text. The single run in tag leaves -z out, since there the end of the
            // input ends the text.
            setup->grammarFilter = std::make_unique<FilterProcess>(
                m_binDir + QStringLiteral("/cg-proc"),
                QStringList{QStringLiteral("-z"), QStringLiteral("-w"), setup->grammar}, stageLimits());
        }
        // The model path and the filter are set together or not at all: supports tests the path,
        // while tag tests the filter.
        if (pair.tagger) {
            setup->taggerModel = base + QStringLiteral(".prob");
            setup->taggerFilter = std::make_unique<FilterProcess>(
                m_binDir + QStringLiteral("/apertium-tagger"),
                QStringList{QStringLiteral("-g"), QStringLiteral("-z"), QStringLiteral("-p"), setup->taggerModel},
                stageLimits());
        }
        m_setups.insert(QLatin1String(pair.language), setup);
    }
}

ApertiumPosTagger::~ApertiumPosTagger() = default;

bool ApertiumPosTagger::supports(const QString& language) const
{
    const auto it = m_setups.constFind(language);
    if (it == m_setups.constEnd())
        return false;
    const Setup& setup = **it;
    if (!setup.analyser->isAvailable())
        return false;
    // An empty path means that the language has no such stage, and its check is skipped: "ru"
    // needs its analyser, grammar and cg-proc, but no tagger.
    if (!setup.grammar.isEmpty() && (!readable(setup.grammar) || !executable(m_binDir + QStringLiteral("/cg-proc"))))
        return false;
    if (!setup.taggerModel.isEmpty()
        && (!readable(setup.taggerModel) || !executable(m_binDir + QStringLiteral("/apertium-tagger"))))
        return false;
    return true;
}

// Warms up the analyser alone; a language without a setup is ignored.
void ApertiumPosTagger::prepare(const QString& language) const
{
    const auto it = m_setups.constFind(language);
    if (it != m_setups.constEnd())
        (*it)->analyser->prepare();
}

void ApertiumPosTagger::release() const
{
    // The filters are child processes of their own, which end when idle.
    for (const std::shared_ptr<Setup>& setup : m_setups)
        setup->analyser->release();
}

std::optional<LexicalClass> ApertiumPosTagger::lexicalClassForTag(const QString& tag)
{
    static const QHash<QString, LexicalClass> kClasses{
        {QStringLiteral("n"), LexicalClass::Noun},
        {QStringLiteral("np"), LexicalClass::Noun},
        {QStringLiteral("acr"), LexicalClass::Noun},
        {QStringLiteral("adj"), LexicalClass::Adjective},
        {QStringLiteral("vblex"), LexicalClass::Verb},
        {QStringLiteral("vbser"), LexicalClass::Verb},
        {QStringLiteral("vbhaver"), LexicalClass::Verb},
        {QStringLiteral("vbmod"), LexicalClass::Verb},
        {QStringLiteral("vbdo"), LexicalClass::Verb},
        {QStringLiteral("vaux"), LexicalClass::Verb},
        {QStringLiteral("adv"), LexicalClass::Adverb},
        {QStringLiteral("preadv"), LexicalClass::Adverb},
        {QStringLiteral("prn"), LexicalClass::Pronoun},
        {QStringLiteral("rel"), LexicalClass::Pronoun},
        {QStringLiteral("det"), LexicalClass::Determiner},
        {QStringLiteral("predet"), LexicalClass::Determiner},
        {QStringLiteral("pr"), LexicalClass::Preposition},
        {QStringLiteral("post"), LexicalClass::Preposition},
        {QStringLiteral("cnjcoo"), LexicalClass::Conjunction},
        {QStringLiteral("cnjsub"), LexicalClass::Conjunction},
        {QStringLiteral("cnjadv"), LexicalClass::Conjunction},
        {QStringLiteral("ij"), LexicalClass::Interjection},
        {QStringLiteral("part"), LexicalClass::Particle},
        {QStringLiteral("num"), LexicalClass::Number},
    };
    if (isPunctuationTag(tag))
        return std::nullopt;
    // A tag missing from the table still belongs to a word, so it gives OtherWord; nothing is kept
    // for punctuation such as "cm".
    return kClasses.value(tag, LexicalClass::OtherWord);
}

bool ApertiumPosTagger::isPunctuationTag(const QString& tag)
{
    static const QSet<QString> kPunctuation{
        QStringLiteral("sent"), QStringLiteral("cm"), QStringLiteral("lpar"), QStringLiteral("rpar"),
        QStringLiteral("lquest"), QStringLiteral("lquot"), QStringLiteral("rquot"), QStringLiteral("guio"),
        QStringLiteral("apos"), QStringLiteral("punct"), QStringLiteral("quot"), QStringLiteral("percent"),
    };
    return kPunctuation.contains(tag);
}

// An empty answer from the filter still counts as an answer; only nullopt leads to the second run.
// The program and arguments serve that run alone, as the filter got its own when it was made.
// Nothing comes back only when both attempts fail.
std::optional<QByteArray> ApertiumPosTagger::runStage(FilterProcess& filter, const QString& program,
                                                      const QStringList& arguments, const QByteArray& input)
{
    if (std::optional<QByteArray> answer = filter.filter(input))
        return answer;
    const ProcessResult r = runBoundedProcess(program, arguments, input, stageLimits());
    return r.ok() ? std::optional<QByteArray>(r.standardOutput) : std::nullopt;
}

// An unknown language, a blank text and a failed stage all give an empty list, so a caller cannot
// tell them apart. A failure in a later stage also discards what the earlier ones found.
QList<PosToken> ApertiumPosTagger::tag(const QString& text, const QString& language) const
{
    const auto found = m_setups.constFind(language);
    if (found == m_setups.constEnd() || text.trimmed().isEmpty())
        return {};
    const Setup& setup = **found;

    const QString sanitised = ApertiumStream::sanitise(text);
    std::optional<QByteArray> stream = setup.analyser->analyse(sanitised.toUtf8());
    if (!stream)
        return {};
    // The order matters: for "it" the tagger chooses among the readings that the grammar left.
    // "ru" stops after the grammar, and "en" goes straight to the tagger.
    if (setup.grammarFilter) {
        stream = runStage(*setup.grammarFilter, m_binDir + QStringLiteral("/cg-proc"),
                          {QStringLiteral("-w"), setup.grammar}, *stream);
        if (!stream)
            return {};
    }
    if (setup.taggerFilter) {
        stream = runStage(*setup.taggerFilter, m_binDir + QStringLiteral("/apertium-tagger"),
                          {QStringLiteral("-g"), QStringLiteral("-p"), setup.taggerModel}, *stream);
        if (!stream)
            return {};
    }

    const QList<ApertiumStream::Unit> units = ApertiumStream::parse(QString::fromUtf8(*stream));
    const QList<qsizetype> starts = ApertiumStream::locate(sanitised, units);

    QList<PosToken> tokens;
    tokens.reserve(units.size());
    for (qsizetype u = 0; u < units.size(); ++u) {
        const ApertiumStream::Unit& unit = units[u];
        // A unit that locate could not place has no position to report.
        if (starts[u] < 0)
            continue;
        // Both stay empty for an unknown word, which still becomes a token.
        std::optional<LexicalClass> lexicalClass;
        QString lemma;
        if (unit.known) {
            // A known unit has at least one reading, and parse keeps only readings with a tag, so
            // both calls of first() find an element.
            const ApertiumStream::Reading& reading = unit.readings.first();
            const QString& pos = reading.tags.first();
            if (isPunctuationTag(pos))
                continue;
            lexicalClass = lexicalClassForTag(pos);
            // The queue is the unchanging tail of a multiword and brings its own space: "take" and
            // " off" give "take off".
            lemma = reading.lemma + reading.queue;
        }
        // A multiword unit ("sitio web") becomes one token per word; a word
        // gets its own part of the lemma when lemma and surface have as many
        // words, else only the first word carries the lemma.
        const QStringList surfaceWords = unit.surface.split(u' ', Qt::SkipEmptyParts);
        // For the surface "took off" with the lemma "take off", the tokens are "took" with "take"
        // and "off" with "off", both with the class of the unit.
        const QStringList lemmaWords = lemma.split(u' ', Qt::SkipEmptyParts);
        qsizetype offset = starts[u];
        for (qsizetype w = 0; w < surfaceWords.size(); ++w) {
            const qsizetype at = text.indexOf(surfaceWords[w], offset, Qt::CaseInsensitive);
            // A match counts only if it starts inside the unit. For "sitio web" at 10, nine
            // characters long, a match at 25 is a later occurrence, as the unit ends at 19; the
            // word is then placed at offset.
            const qsizetype start = (at >= 0 && at < starts[u] + unit.surface.size()) ? at : offset;
            PosToken token;
            token.start = start;
            token.length = surfaceWords[w].size();
            token.lexicalClass = lexicalClass;
            if (surfaceWords.size() == 1)
                token.lemma = lemma;
            else if (lemmaWords.size() == surfaceWords.size())
                token.lemma = lemmaWords[w];
            else if (w == 0)
                token.lemma = lemmaWords.value(0);
            offset = start + token.length;
            // A piece made of signs alone, such as a lone "-", gives no token even if its unit was
            // not tagged as punctuation.
            bool hasWordChar = false;
            for (qsizetype k = token.start; k < token.start + token.length && !hasWordChar; ++k)
                hasWordChar = text[k].isLetterOrNumber();
            if (hasWordChar)
                tokens.append(token);
        }
    }
    return tokens;
}

} // namespace kestrum
