/*
 * Answers spelling, stem and affix questions from one pair of Hunspell files. A query takes the
 * mutex and calls load(), which reads the files when they are not in memory; words go to Hunspell
 * and come back as UTF-8 bytes. m_idle is given release() as its callback, and release() empties
 * m_hunspell so that a later query loads again. A dictionary that cannot be loaded gives false or
 * an empty list, the same answer as for an unknown word.
 */
#include "HunspellDictionary.h"

#include <QFileInfo>

#include <hunspell/hunspell.hxx>

namespace kestrum {

namespace {

// Hunspell works on bytes; longer words are never worth asking about.
constexpr qsizetype kMaxWordLength = 64;

std::string toBytes(const QString& word)
{
    const QByteArray utf8 = word.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

QString fromBytes(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

HunspellDictionary::HunspellDictionary(QString affixPath, QString dictionaryPath, std::chrono::milliseconds idleRelease)
    : m_affixPath(std::move(affixPath))
    , m_dictionaryPath(std::move(dictionaryPath))
    , m_idle(idleRelease, [this] { release(); })
{
}

HunspellDictionary::~HunspellDictionary() = default;

bool HunspellDictionary::isAvailable() const
{
    return QFileInfo(m_affixPath).isReadable() && QFileInfo(m_dictionaryPath).isReadable();
}

bool HunspellDictionary::load()
{
    m_idle.noteUse();
    if (m_tried)
        return m_hunspell != nullptr;
    // Set before the checks, so a failed load is remembered and later queries give up at once
    // until release() clears the flag.
    m_tried = true;
    if (!isAvailable())
        return false;
    auto hunspell = std::make_unique<Hunspell>(QFile::encodeName(m_affixPath).constData(),
                                               QFile::encodeName(m_dictionaryPath).constData());
    // toBytes() and fromBytes() speak UTF-8 only, so a dictionary in another encoding is dropped
    // here and m_hunspell stays null.
    if (hunspell->get_dict_encoding() != "UTF-8")
        return false;
    m_hunspell = std::move(hunspell);
    return true;
}

void HunspellDictionary::prepare()
{
    QMutexLocker lock(&m_mutex);
    load();
}

void HunspellDictionary::release()
{
    // Declared before the lock and so destroyed after it: the dictionary is freed with the mutex
    // already unlocked, and waiting queries are not held up by it.
    std::unique_ptr<Hunspell> dropped;
    QMutexLocker lock(&m_mutex);
    dropped = std::move(m_hunspell);
    // Tried again by the next call: the files may have come meanwhile.
    m_tried = false;
}

bool HunspellDictionary::isLoaded()
{
    QMutexLocker lock(&m_mutex);
    return m_hunspell != nullptr;
}

bool HunspellDictionary::spell(const QString& word)
{
    QMutexLocker lock(&m_mutex);
    // The length, in UTF-16 units, is tested first: a word of 65 units is refused without loading
    // the dictionary or counting as use.
    if (word.size() > kMaxWordLength || !load())
        return false;
    return m_hunspell->spell(toBytes(word));
}

QStringList HunspellDictionary::stems(const QString& word)
{
    QMutexLocker lock(&m_mutex);
    if (word.size() > kMaxWordLength || !load())
        return {};
    QStringList result;
    for (const std::string& s : m_hunspell->stem(toBytes(word)))
        result.append(fromBytes(s));
    return result;
}

QList<HunspellDictionary::Analysis> HunspellDictionary::analyse(const QString& word)
{
    QMutexLocker lock(&m_mutex);
    if (word.size() > kMaxWordLength || !load())
        return {};
    QList<Analysis> result;
    // Each line looks like " st:Haus fl:p" (fields in any order).
    for (const std::string& line : m_hunspell->analyze(toBytes(word))) {
        Analysis analysis;
        const QStringList fields = fromBytes(line).split(u' ', Qt::SkipEmptyParts);
        for (const QString& field : fields) {
            if (field.startsWith(QLatin1String("st:")))
                analysis.stem = field.mid(3);
            else if (field.startsWith(QLatin1String("fl:")))
                analysis.flags.append(field.mid(3));
        }
        // A line without a stem is left out; when a line has several st: fields, the last one
        // stands.
        if (!analysis.stem.isEmpty())
            result.append(analysis);
    }
    return result;
}

} // namespace kestrum
