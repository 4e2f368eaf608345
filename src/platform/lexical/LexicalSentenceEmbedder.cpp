#include "LexicalSentenceEmbedder.h"

#include "CompoundSplitter.h"
#include "HunspellLemmatizer.h"
#include "LexicalSources.h"
#include "LexicalText.h"
#include "LexiconBuilder.h"
#include "LexiconFile.h"
#include "SnowballStemmer.h"
#include "platform/HeapTrim.h"

#include <QDir>
#include <QHash>
#include <QStandardPaths>

#include <cmath>
#include <condition_variable>
#include <vector>

namespace kestrum::lexical {

namespace {

// Longer texts are cut: the first 200,000 characters say what a text is about.
constexpr qsizetype kMaxChars = 200000;

const SnowballStemmer& stemmerFor(const QString& algorithm)
{
    thread_local std::map<QString, std::unique_ptr<SnowballStemmer>> stemmers;
    auto& s = stemmers[algorithm];
    if (!s)
        s = std::make_unique<SnowballStemmer>(algorithm);
    return *s;
}

// A folded word's entry: by its form, else by its stem (given back in
// `stem` when it was needed).
std::optional<std::uint32_t> findWord(const LexiconFile& lexicon, const SnowballStemmer& stemmer,
                                      const QString& folded, QString* stem = nullptr)
{
    if (auto e = lexicon.findForm(LexicalText::hash(u"f", folded)))
        return e;
    QString stemmed = stemmer.stem(folded);
    const auto e = lexicon.findStem(LexicalText::hash(u"t", stemmed));
    if (stem)
        *stem = std::move(stemmed);
    return e;
}

} // namespace

// A language's data in memory; a call holds it until it returns, so a
// release meanwhile frees it only after the call.
struct LexicalSentenceEmbedder::Loaded {
    LexicalSources sources;
    std::unique_ptr<LexiconFile> lexicon;
    std::unique_ptr<HunspellLemmatizer> hunspell;
};

struct LexicalSentenceEmbedder::LanguageState {
    enum class Phase { Idle, Working, Ready, Failed };
    std::mutex mutex;
    std::condition_variable done;
    Phase phase = Phase::Idle;
    std::uint64_t failedSignature = 0;
    std::shared_ptr<const Loaded> loaded;
};

LexicalSentenceEmbedder::LexicalSentenceEmbedder(LexicalEmbedderOptions options)
    : m_options(std::move(options))
    , m_locator(std::make_unique<LexicalSourceLocator>(m_options.systemRoot))
    , m_idle(m_options.idleRelease, [this] {
        release();
        // Dictionaries are millions of small allocations: without a trim
        // their freed heap would stay with the process.
        HeapTrim::trim();
    })
{
    m_cacheDirectory = m_options.cacheDirectory;
    if (m_cacheDirectory.isEmpty())
        m_cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/Kestrum/lexicon");
}

LexicalSentenceEmbedder::~LexicalSentenceEmbedder()
{
    m_stopping = true;
    std::lock_guard lock(m_backgroundMutex);
    if (m_background.joinable())
        m_background.join();
}

bool LexicalSentenceEmbedder::hasLanguage(const QString& language) const
{
    return m_locator->locate(language).has_value();
}

std::shared_ptr<LexicalSentenceEmbedder::LanguageState> LexicalSentenceEmbedder::state(const QString& language) const
{
    std::lock_guard lock(m_mutex);
    auto& s = m_states[language];
    if (!s)
        s = std::make_shared<LanguageState>();
    return s;
}

bool LexicalSentenceEmbedder::prepare(const QString& language) const
{
    m_idle.noteUse();
    return load(language, true);
}

std::shared_ptr<const LexicalSentenceEmbedder::Loaded> LexicalSentenceEmbedder::acquire(const QString& language) const
{
    m_idle.noteUse();
    std::shared_ptr<const Loaded> data;
    load(language, true, &data);
    return data;
}

void LexicalSentenceEmbedder::release() const
{
    std::vector<std::shared_ptr<LanguageState>> states;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [language, st] : m_states)
            states.push_back(st);
    }
    for (const auto& st : states) {
        std::shared_ptr<const Loaded> dropped;
        std::lock_guard lock(st->mutex);
        if (st->phase != LanguageState::Phase::Ready)
            continue;
        dropped = std::move(st->loaded);
        st->phase = LanguageState::Phase::Idle;
    }
}

QStringList LexicalSentenceEmbedder::loadedLanguages() const
{
    QStringList languages;
    std::lock_guard lock(m_mutex);
    for (const auto& [language, st] : m_states) {
        std::lock_guard stateLock(st->mutex);
        if (st->loaded)
            languages.append(language);
    }
    return languages;
}

bool LexicalSentenceEmbedder::load(const QString& language, bool keep, std::shared_ptr<const Loaded>* data) const
{
    if (!LexicalSourceLocator::knownLanguages().contains(language))
        return false;
    const auto st = state(language);
    std::unique_lock lock(st->mutex);
    st->done.wait(lock, [&] { return st->phase != LanguageState::Phase::Working; });
    if (st->phase == LanguageState::Phase::Ready) {
        if (data)
            *data = st->loaded;
        return true;
    }

    const auto sources = m_locator->locate(language);
    if (!sources)
        return false;
    const std::uint64_t signature = sources->signature(m_options.weights.version);
    if (st->phase == LanguageState::Phase::Failed && st->failedSignature == signature)
        return false;
    st->phase = LanguageState::Phase::Working;
    lock.unlock();

    // Load the compiled lexicon, or compile it when it is missing, stale or
    // damaged; the lock is not held meanwhile, other callers wait on `done`.
    const QString path = lexiconPath(language);
    std::unique_ptr<LexiconFile> lexicon = LexiconFile::open(path, signature, m_options.weights.dimension);
    if (!lexicon && QDir().mkpath(m_cacheDirectory)) {
        if (auto image = LexiconBuilder(m_options.weights).build(*sources, &m_stopping)) {
            image->signature = signature;
            if (LexiconFile::write(*image, path))
                lexicon = LexiconFile::open(path, signature, m_options.weights.dimension);
        }
        // Building takes hundreds of megabytes of small allocations (WordNet,
        // the lists, every word's features); hand the freed heap back to the
        // system instead of keeping it for the rest of the run.
        HeapTrim::trim();
    }

    lock.lock();
    const bool loaded = lexicon != nullptr;
    if (loaded && keep) {
        auto made = std::make_shared<Loaded>();
        made->sources = *sources;
        made->lexicon = std::move(lexicon);
        if (!sources->hunspellDic.isEmpty())
            made->hunspell = std::make_unique<HunspellLemmatizer>(sources->hunspellAff, sources->hunspellDic);
        st->loaded = std::move(made);
        st->phase = LanguageState::Phase::Ready;
        if (data)
            *data = st->loaded;
    } else if (loaded) {
        // Only the file was wanted: the first text of the language maps it.
        lexicon.reset();
        st->phase = LanguageState::Phase::Idle;
    } else {
        st->phase = LanguageState::Phase::Failed;
        st->failedSignature = signature;
    }
    st->done.notify_all();
    return loaded;
}

QString LexicalSentenceEmbedder::lexiconPath(const QString& language) const
{
    return QDir(m_cacheDirectory).filePath(QStringLiteral("lexicon-%1.bin").arg(language));
}

bool LexicalSentenceEmbedder::isPreparing(const QString& language) const
{
    if (!LexicalSourceLocator::knownLanguages().contains(language))
        return false;
    const auto st = state(language);
    {
        std::lock_guard lock(st->mutex);
        if (st->phase == LanguageState::Phase::Ready)
            return false;
    }
    const auto sources = m_locator->locate(language);
    if (!sources)
        return false;
    const std::uint64_t signature = sources->signature(m_options.weights.version);
    {
        std::lock_guard lock(st->mutex);
        if (st->phase == LanguageState::Phase::Failed && st->failedSignature == signature)
            return false;
    }
    // A current file is mapped by the first vector() in milliseconds.
    if (LexiconFile::looksCurrent(lexiconPath(language), signature, m_options.weights.dimension))
        return false;
    buildInBackground();
    return true;
}

void LexicalSentenceEmbedder::buildInBackground() const
{
    std::lock_guard lock(m_backgroundMutex);
    if (m_stopping || m_backgroundRunning)
        return;
    // A finished run is joined; a new one builds what went stale since.
    if (m_background.joinable())
        m_background.join();
    m_backgroundRunning = true;
    m_background = std::thread([this] {
        for (const QString& language : LexicalSourceLocator::knownLanguages()) {
            if (m_stopping)
                break;
            if (hasLanguage(language))
                load(language, false);
        }
        m_backgroundRunning = false;
    });
}

std::optional<SentenceVector> LexicalSentenceEmbedder::vector(const QString& text, const QString& language) const
{
    const std::shared_ptr<const Loaded> data = acquire(language);
    if (!data)
        return std::nullopt;
    const LexiconFile* lexicon = data->lexicon.get();
    const HunspellLemmatizer* hunspell = data->hunspell.get();
    const SnowballStemmer& stemmer = stemmerFor(data->sources.snowballAlgorithm);
    const LexicalWeights& w = m_options.weights;

    const QStringList words = LexicalText::words(QStringView(text).left(kMaxChars));
    if (words.isEmpty())
        return std::nullopt;
    QHash<QString, int> counts;
    counts.reserve(words.size());
    for (const QString& word : words)
        ++counts[word];

    auto findFolded = [&](const QString& folded) { return findWord(*lexicon, stemmer, folded); };
    // A Latin-script word this language's lexicon lacks is often an English
    // loanword ("logo", "yoga", "spaghettis"): its WordNet meanings, which
    // every lexicon hashes the same way, come from the English lexicon.
    std::shared_ptr<const Loaded> englishData;
    const LexiconFile* english = nullptr;
    bool englishTried = language == QLatin1String("en") || w.loanword <= 0;
    auto findEnglish = [&](const QString& folded) -> std::optional<std::uint32_t> {
        for (QChar c : folded) {
            if (c.isLetter() && c.script() != QChar::Script_Latin)
                return std::nullopt;
        }
        if (!englishTried) {
            englishTried = true;
            englishData = acquire(QStringLiteral("en"));
            if (englishData)
                english = englishData->lexicon.get();
        }
        if (!english)
            return std::nullopt;
        return findWord(*english, stemmerFor(QStringLiteral("english")), folded);
    };
    // Closed compounds the lexicon cannot list one by one.
    const bool splitsCompounds = data->sources.language == QLatin1String("de");

    // Words the lexicon knows by form or stem. Hunspell (whose dictionary
    // takes tens of megabytes once loaded) is asked about the rest only when
    // most words are known: a text in another language, as the category
    // inference hands every language, then never loads it.
    struct Word {
        QString text, folded, stem;
        double tf = 1;
        std::optional<std::uint32_t> entry;
    };
    std::vector<Word> lookedUp;
    lookedUp.reserve(static_cast<std::size_t>(counts.size()));
    int knownWords = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        Word wd;
        wd.text = it.key();
        wd.tf = 1.0 + std::log(static_cast<double>(it.value()));
        wd.folded = LexicalText::fold(wd.text);
        wd.entry = findWord(*lexicon, stemmer, wd.folded, &wd.stem);
        if (wd.entry)
            ++knownWords;
        lookedUp.push_back(std::move(wd));
    }
    const bool mostlyKnown = 2 * knownWords >= static_cast<int>(lookedUp.size());
    const bool askHunspell = hunspell && mostlyKnown;

    const std::uint32_t dim = lexicon->dimension();
    std::vector<double> v(dim, 0.0);
    bool any = false;
    double knownMass = 0, unknownMass = 0;
    for (const Word& wd : lookedUp) {
        const double tf = wd.tf;
        const QString& folded = wd.folded;
        const QString& stem = wd.stem;
        std::optional<std::uint32_t> entry = wd.entry;
        if (!entry && askHunspell) {
            const QString lemma = hunspell->lemma(wd.text);
            if (!lemma.isEmpty())
                entry = lexicon->findForm(LexicalText::hash(u"f", LexicalText::fold(lemma)));
        }
        auto addEntry = [&](std::uint32_t e, double scale, const LexiconFile* from = nullptr) {
            // Known words count fully here even when their vectors are
            // scaled down for being general: the share is about coverage.
            bool known = false;
            for (const PackedFeature& f : (from ? from : lexicon)->features(e)) {
                v[f.bucket] += scale * tf * (f.weight / 32767.0);
                known = true;
            }
            return known;
        };
        if (entry) {
            if (addEntry(*entry, 1.0)) {
                knownMass += tf;
                any = true;
            }
            continue;
        }
        if (splitsCompounds) {
            // Only words with a meaning count as parts: a stop word ("ein",
            // "die") inside a compound is a chance match.
            const QStringList parts = CompoundSplitter::split(folded, [&](const QString& part) {
                const auto e = findFolded(part);
                return e && !lexicon->features(*e).empty();
            });
            bool known = false;
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // The head says what the compound is; modifiers narrow it.
                const double scale = i + 1 == parts.size() ? 1.0 : w.compoundModifier;
                if (const auto e = findFolded(parts[i]))
                    known = addEntry(*e, scale) || known;
            }
            if (known) {
                knownMass += tf;
                any = true;
                continue;
            }
        }
        if (const auto e = findEnglish(folded)) {
            // Counted as unknown for the shared component: a text in English
            // stays unlike this language's texts.
            addEntry(*e, w.loanword, english);
        }
        // A word no source knows (a name, a product, a term of art) still
        // counts as itself.
        const std::uint64_t h = LexicalText::hash(u"s", stem) & ((std::uint64_t(1) << 62) - 1);
        v[LexicalText::bucket(h, dim)] += LexicalText::sign(h) * w.unknownWord * tf;
        unknownMass += tf;
        any = true;
    }
    if (!any)
        return std::nullopt;

    auto normalise = [&v]() {
        double n = 0;
        for (double x : v)
            n += x * x;
        n = std::sqrt(n);
        if (!(n > 0))
            return false;
        for (double& x : v)
            x /= n;
        return true;
    };
    if (!normalise())
        return std::nullopt;
    if (w.centring > 0) {
        const auto mean = lexicon->mean();
        for (std::uint32_t i = 0; i < dim; ++i)
            v[i] -= w.centring * mean[i];
        if (!normalise())
            return std::nullopt;
    }
    // Every text of the language shares one component, in proportion to how
    // much of it the lexicon knows: cosines then start from a common base,
    // as in the embeddings the thresholds of search (0.42) and categories
    // (0.36) were chosen for. A text the lexicon does not know at all (one
    // in another language) gets none, so it stays unlike everything.
    if (w.sharedComponent > 0 && knownMass > 0) {
        const double beta = w.sharedComponent * std::pow(knownMass / (knownMass + unknownMass), w.sharedCoveragePower);
        const double rest = std::sqrt(1.0 - beta * beta);
        for (double& x : v)
            x *= rest;
        v[0] = beta;
    }
    return SentenceVector(v.begin(), v.end());
}

} // namespace kestrum::lexical
