/*
 * Fills in missing translations of tag records outside the dictionary, a batch at a time.
 * readBatch() gathers candidates on a worker, askNext() puts their names to the translator one
 * after another, and writeBatch() stores the answers on a worker, then has the next batch read or
 * emits finished. m_batch carries one batch through these stages, and its lastRowid is where the
 * next read begins. m_answers outlives the batches, so a name already answered is not asked again.
 * No connection stays open during the translator's waits, so each write first compares the record
 * with what was read.
 */
#include "TagTranslationEnrichment.h"

#include "StorePages.h"
#include "core/async/BackgroundPool.h"
#include "core/async/ThenLater.h"
#include "core/store/AppModelContainer.h"
#include "core/store/Database.h"
#include "core/store/ModelContext.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagText.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <thread>

namespace kestrum {

namespace {

Q_LOGGING_CATEGORY(lcEnrichment, "kestrum.migrations")

using Batch = TagTranslationEnrichment::Batch;
using Candidate = TagTranslationEnrichment::Candidate;

// Worker: the next records after `after` that need translating, up to a batch.
Batch readCandidates(const QString& storePath, qint64 after)
{
    Batch batch;
    QString error;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(storePath, &error);
    if (!db) {
        qCWarning(lcEnrichment) << "tag translations not enriched:" << error;
        return batch; // last
    }
    batch.lastRowid = after;
    batch.last = false;
    Statement st = db->prepare("SELECT rowid, id, canonical, translations_data FROM tag_entity WHERE rowid > ?"
                               " ORDER BY rowid LIMIT ?");
    // A page may hold few candidates or none, so pages are read until the batch is full or the
    // table ends.
    while (batch.candidates.size() < TagTranslationEnrichment::batchSize) {
        st.reset();
        st.bind(1, batch.lastRowid);
        st.bind(2, qint64(StorePages::pageSize));
        int rows = 0;
        for (Statement::Step step = st.step(); step != Statement::Step::Done; step = st.step()) {
            if (step == Statement::Step::Error) {
                qCWarning(lcEnrichment) << "tag translations not enriched:" << st.errorMessage();
                // Candidates gathered before the error are still returned and go through
                // translation; `last` ends the walk after them.
                batch.last = true;
                return batch;
            }
            ++rows;
            // Moves on for skipped rows too, so the next page or batch starts just past the last
            // row looked at, even when a full batch breaks off in the middle of a page.
            batch.lastRowid = st.integer(0);
            TagEntity tag;
            tag.canonical = st.text(2);
            // Dictionary tags are filled from the dictionary at launch.
            if (SmartTagEngine::reverseIndex().contains(tag.canonical.toLower()))
                continue;
            tag.setTranslationsData(st.text(3));
            QStringList missing = TagTranslationEnrichment::missingLanguages(tag);
            if (missing.isEmpty())
                continue;
            batch.candidates.append({st.uuid(1), tag.canonical, tag.translationsData(), std::move(missing), {}});
            if (batch.candidates.size() >= TagTranslationEnrichment::batchSize)
                break;
        }
        // A short page means the end of the table only while the batch has room, because breaking
        // off at a full batch also leaves `rows` low. If the batch fills on the very last row,
        // `last` stays false and the next read comes back empty and ends the walk.
        if (rows < StorePages::pageSize && batch.candidates.size() < TagTranslationEnrichment::batchSize) {
            batch.last = true;
            break;
        }
    }
    return batch;
}

// `nothing` lets the transaction go on to the next candidate, while `failed` rolls back the part
// being written.
enum class Written { nothing, written, failed };

// One record, read again first: gone, renamed or given other translations
// meanwhile, the user's change stands.
Written writeCandidate(const Candidate& c, Statement& current, Statement& update)
{
    current.bindUuid(1, c.id);
    const Statement::Step step = current.step();
    if (step == Statement::Step::Error)
        return Written::failed;
    const bool unchanged =
        step == Statement::Step::Row && current.text(0) == c.canonical && current.text(1) == c.translationsData;
    // The select stopped on a row, not at its end. The reset finishes that read before the update
    // and readies the statement for the next candidate.
    current.reset();
    if (!unchanged)
        return Written::nothing;
    TagEntity tag;
    tag.canonical = c.canonical;
    tag.setTranslationsData(c.translationsData);
    TagEntity::Translations dict = tag.translations();
    bool changed = false;
    for (const QString& language : c.missing) {
        const QString value = c.translated.value(language);
        // A form equal to the name is not stored, since missingLanguages would still count that
        // language as missing.
        if (value.isEmpty() || value == c.canonical || value == dict.value(language))
            continue;
        dict.insert(language, value);
        changed = true;
    }
    if (!changed)
        return Written::nothing;
    update.reset();
    update.bind(1, TagEntity::encode(dict));
    update.bindUuid(2, c.id);
    return update.run() ? Written::written : Written::failed;
}

// Worker: writes what the translator gave in short transactions: a write of
// the window's thread (a click) that finds one under way waits for it to
// end. Returns whether anything was written.
bool writeTranslations(const QString& storePath, const QList<Candidate>& candidates)
{
    QString error;
    std::unique_ptr<Database> db = AppModelContainer::openConnection(storePath, &error);
    if (!db) {
        qCWarning(lcEnrichment) << "tag translations not written:" << error;
        return false;
    }
    ModelContext context(*db);
    int written = 0;
    // Lives outside the transaction, so each part goes on where the one before ended. Candidates
    // without an answer are passed over and do not count towards writeSize.
    qsizetype next = 0;
    while (next < candidates.size()) {
        if (next > 0) {
            // A writer waiting on another connection looks again every
            // millisecond: this pause lets it in before the next part.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        int writtenHere = 0;
        const bool committed = context.transaction([&] {
            Statement current = db->prepare("SELECT canonical, translations_data FROM tag_entity WHERE id = ?");
            Statement update = db->prepare("UPDATE tag_entity SET translations_data = ? WHERE id = ?");
            for (int part = 0; next < candidates.size() && part < TagTranslationEnrichment::writeSize; ++next) {
                const Candidate& c = candidates[next];
                if (c.translated.isEmpty())
                    continue;
                ++part;
                const Written result = writeCandidate(c, current, update);
                if (result == Written::failed)
                    return false;
                writtenHere += result == Written::written ? 1 : 0;
            }
            return true;
        });
        // Only the current part is undone. Parts committed earlier stand, so the caller still
        // hears of them through `written`.
        if (!committed) {
            qCWarning(lcEnrichment) << "a part of a batch of tag translations was rolled back:" << context.lastError();
            return written > 0;
        }
        written += writtenHere;
    }
    return written > 0;
}

} // namespace

// Being a child of the container ties this object's life to it. The store path is copied here so
// that the workers need only a string.
TagTranslationEnrichment::TagTranslationEnrichment(AppModelContainer& container, SmartTagEngine& engine)
    : QObject(&container)
    , m_container(&container)
    , m_storePath(container.path())
    , m_engine(engine)
{
}

QStringList TagTranslationEnrichment::missingLanguages(const TagEntity& tag)
{
    const TagEntity::Translations dict = tag.translations();
    const bool cyrillicName = TagText::containsCyrillic(tag.canonical);
    QStringList missing;
    for (const QString& language : SmartTagEngine::supportedLanguages()) {
        const QString current = dict.value(language);
        // A form that merely repeats the name counts as missing, just as an empty one does: a tag
        // "foo" whose "de" form is "foo" is put to the translator for "de".
        if (current.isEmpty() || current == tag.canonical || (cyrillicName && !TagText::containsCyrillic(current)))
            missing.append(language);
    }
    return missing;
}

void TagTranslationEnrichment::start()
{
    m_pacer.start();
    readBatch();
}

void TagTranslationEnrichment::readBatch()
{
    // Handed over, not copied: a copy shared with the future would be copied
    // whole here at the first answer written into it.
    thenLater(QtConcurrent::run(backgroundPool(),
                                [path = m_storePath, after = m_batch.lastRowid] {
                                    return std::make_shared<Batch>(readCandidates(path, after));
                                }),
              this, [this](const std::shared_ptr<Batch>& batch) {
                  // The batch before goes on a worker: a thousand records.
                  releaseInBackground(std::exchange(m_batch, std::move(*batch)));
                  // m_next is an index into m_batch, so it has to start over whenever the batch is
                  // replaced.
                  m_next = 0;
                  askNext();
              });
}

// Names with a known answer are filled in without leaving the loop. The first unknown one is asked
// and the function returns, to be entered again from the answer's callback; when no candidate is
// left, the batch is written.
void TagTranslationEnrichment::askNext()
{
    if (!m_container)
        return;
    while (m_next < m_batch.candidates.size()) {
        // Moves m_next on before asking, so the next entry starts with the following candidate
        // while `at` still names this one. The index stays valid during the wait, as a new batch
        // is read only after this one is finished.
        const qsizetype at = m_next++;
        Candidate& candidate = m_batch.candidates[at];
        if (const auto known = m_answers.constFind(candidate.canonical); known != m_answers.cend()) {
            candidate.translated = *known;
            continue;
        }
        // One tag at a time; the answer is taken on a later turn.
        thenLater(m_engine.aiTranslations(candidate.canonical), this, [this, at](QHash<QString, QString> answer) {
            Candidate& asked = m_batch.candidates[at];
            // Stored before the move below empties `answer`. An empty answer is kept as well, so a
            // name the translator had nothing for is not asked again in later batches.
            m_answers.insert(asked.canonical, answer);
            asked.translated = std::move(answer);
            askNext();
        });
        return;
    }
    writeBatch();
}

void TagTranslationEnrichment::writeBatch()
{
    const bool anything = std::any_of(m_batch.candidates.cbegin(), m_batch.candidates.cend(),
                                      [](const Candidate& c) { return !c.translated.isEmpty(); });
    const auto carryOn = [this](bool written) {
        if (!m_container)
            return;
        // A write the pacer holds back stays noted here and is announced after a later batch, even
        // if that batch wrote nothing itself.
        m_unannounced = m_unannounced || written;
        if (m_unannounced && m_pacer.due(m_batch.last)) {
            m_unannounced = false;
            m_container->announceWrite();
        }
        if (m_batch.last)
            emit finished();
        else
            readBatch();
    };
    // With no answers at all, as for an empty last batch, no worker or connection is needed and
    // the chain goes straight on.
    if (!anything) {
        carryOn(false);
        return;
    }
    // The worker gets its own list of candidates, while m_batch stays in place because carryOn
    // still needs `last`, and readBatch the lastRowid.
    thenLater(QtConcurrent::run(backgroundPool(), writeTranslations, m_storePath, m_batch.candidates), this, carryOn);
}

} // namespace kestrum
