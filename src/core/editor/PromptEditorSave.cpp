/*
 * Saves an editor draft as a text file, a prompt record and its tags. save takes the storage's
 * write access, fetches the stored prompt, writes the file, builds the new record and tags in
 * memory and commits those two in one transaction. The file lies outside that transaction, so its
 * earlier bytes are read first and put back when the commit fails. EDIT keeps what is stored and
 * adds to it, while CREATE works out title, category and tags through the injected services.
 */
#include "PromptEditorSave.h"

#include "core/store/FileStorageManager.h"
#include "core/store/ModelContext.h"
#include "core/store/PrivateFiles.h"
#include "core/text/TextFolding.h"

#include <QFile>
#include <QLoggingCategory>

namespace kestrum {

Q_LOGGING_CATEGORY(lcEditorSave, "kestrum.editor")

namespace {

const QString fallbackCategory = QStringLiteral("general");
const QString textWithScreenshot = QStringLiteral("textWithScreenshot");

bool containsIgnoringCase(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The previous content of a text file, to put back when the store refuses.
struct FileBackup {
    QString path;
    std::optional<QByteArray> bytes;

    void restore(FileStorageManager& files) const
    {
        if (bytes) {
            if (!PrivateFiles::writeAtomically(path, *bytes))
                qCWarning(lcEditorSave) << "could not restore a prompt's text file after a failed save";
        } else {
            QFile::remove(path);
        }
        // Needed after both branches: the file has just changed on disk, and text cached for this
        // path could still be that of the failed save.
        files.removeCachedText(path);
    }
};

} // namespace

// createTagEntity is called without a check, so it must be set as soon as a save has a tag to
// make. The other services may be empty; each has a fallback or is skipped.
PromptEditorSave::PromptEditorSave(ModelContext& context, FileStorageManager& files, Services services)
    : m_context(context), m_files(files), m_services(std::move(services))
{
}

bool PromptEditorSave::appendIgnoringCase(QStringList& names, const QString& name)
{
    if (containsIgnoringCase(names, name))
        return false;
    names.append(name);
    return true;
}

QString PromptEditorSave::inferredCategory(const QString& text) const
{
    const QString folded = TextFolding::fold(text);
    // The first service with an answer wins, keyword before semantic. An unset service counts as
    // one without an answer, so with neither set the result is "general".
    if (m_services.keywordCategory)
        if (std::optional<QString> key = m_services.keywordCategory(folded))
            return *key;
    if (m_services.semanticCategory)
        if (std::optional<QString> key = m_services.semanticCategory(folded))
            return *key;
    return fallbackCategory;
}

PromptSaveResult PromptEditorSave::save(const PromptSaveRequest& request)
{
    PromptSaveResult result;
    result.customCategories = request.customCategories;

    const QString text = request.draft.trimmed();
    if (text.isEmpty())
        return result;

    // From the read to the last write, no restore swaps the library between
    // the steps: one that runs now is waited for, and this save then goes to
    // the library it left.
    FileStorageManager::WriteAccess access(m_files);
    std::optional<PromptItem> stored = m_context.fetchPrompt(request.promptId);
    if (!stored)
        return result; // gone, or unreadable: write nothing

    // An unedited EDIT draft keeps its file exactly as it is.
    const bool unedited = request.isEditing && request.openedText && request.draft == *request.openedText
                          && stored->textFilePath && m_files.confinedPath(*stored->textFilePath);

    const QString path = m_files.textFilePath(request.promptId);
    // Has to be read before saveText replaces the file, or a failed commit would put back the new
    // text.
    FileBackup backup{path, PrivateFiles::readRegularFile(path)};
    QString savedText = unedited ? request.draft : text;
    if (!unedited) {
        if (!m_files.saveText(text, request.promptId))
            return result;
        savedText = FileStorageManager::storedForm(text);
    }

    // A name still in the add-category field counts as added.
    const QString pending = request.pendingCategoryName.trimmed();
    if (!pending.isEmpty())
        appendIgnoringCase(result.customCategories, pending);

    PromptItem prompt = *stored;
    QList<TagEntity> tags;
    // An unedited prompt keeps its recorded path, which need not equal the one formed from its id.
    prompt.textFilePath = unedited ? *stored->textFilePath : path;

    if (request.isEditing) {
        if (!request.selectedCategoryIDs.isEmpty())
            prompt.category = request.selectedCategoryIDs.first();
        tags = prompt.tagsRelation;
        // A record without tag entities may still name its tags in tagsStorage. They are rebuilt
        // here because replaceTags below is given this list as the prompt's tags.
        if (tags.isEmpty()) {
            for (const QString& name : prompt.tagsStorage.split(u'\n', Qt::SkipEmptyParts))
                tags.append(m_services.createTagEntity(name));
        }
        for (const QString& name : result.customCategories) {
            if (name == prompt.category)
                continue;
            // Compared ignoring case: with a tag "work" present, a typed "Work" adds nothing.
            const bool known = std::any_of(tags.begin(), tags.end(), [&](const TagEntity& tag) {
                return tag.canonical.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                tags.append(m_services.createTagEntity(name));
        }
    } else {
        prompt.title = m_services.generateTitle ? m_services.generateTitle(text) : prompt.title;
        prompt.category = request.selectedCategoryIDs.isEmpty() ? inferredCategory(text)
                                                                : request.selectedCategoryIDs.first();
        const QString language = m_services.detectLanguage ? m_services.detectLanguage(text) : QString();
        // Order matters, as the first spelling of a name stays: up to 5 ranked tags, then the
        // further chosen categories and typed names without a limit, then annotation keywords
        // while there are fewer than 8 names. With 5 ranked and 2 typed names, one keyword still
        // fits; a keyword skipped as a duplicate uses up no place.
        QStringList names;
        if (m_services.rankCandidates)
            for (const QString& name : m_services.rankCandidates(text, language).mid(0, rankedTagsTaken))
                appendIgnoringCase(names, name);
        for (const QString& extra : request.selectedCategoryIDs.mid(1) + result.customCategories)
            appendIgnoringCase(names, extra);
        if (request.annotation)
            for (const QString& keyword : request.annotation->keywords) {
                if (names.size() >= keywordTagLimit)
                    break;
                appendIgnoringCase(names, keyword);
            }
        QStringList canonicals;
        for (const QString& name : names) {
            TagEntity tag = m_services.createTagEntity(name);
            // Two names that trim to one tag give one record.
            if (tag.canonical.isEmpty() || canonicals.contains(tag.canonical))
                continue;
            canonicals.append(tag.canonical);
            tags.append(tag);
        }
        prompt.captureTypeRaw = textWithScreenshot;
    }
    // Storage string and relation are built from the same list so that they name the same tags in
    // the same order.
    QStringList canonicals;
    for (const TagEntity& tag : tags)
        canonicals.append(tag.canonical);
    prompt.tagsStorage = canonicals.join(u'\n');
    prompt.tagsRelation = tags;

    // A failed record update skips the tags and makes the whole unit fail. The lambda refers to
    // locals of save, so commit has to run it before returning.
    const auto write = [&] { return m_context.updatePrompt(prompt) && m_context.replaceTags(prompt.id, tags); };
    const bool committed = m_services.commit ? m_services.commit(prompt.id, write) : m_context.transaction(write);
    if (!committed) {
        qCWarning(lcEditorSave) << "saving a prompt from the editor failed:" << m_context.lastError();
        if (!unedited)
            backup.restore(m_files);
        return result;
    }
    result.saved = true;
    result.savedText = savedText;
    return result;
}

} // namespace kestrum
