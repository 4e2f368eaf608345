/*
 * Remembers, per file name, the hash computed when the file had a given stamp, and turns that
 * table into bytes and back. Callers look up with find and record with insert; save writes what
 * serialized produces, and load hands the file's bytes to parse. Writer and reader must agree
 * field by field, since nothing in the bytes names a field. Input that parse cannot accept in full
 * is dropped as a whole, so damage never yields a half-filled cache.
 */
#include "FoldedTextCache.h"

#include "core/store/PrivateFiles.h"
#include "core/store/PromptFileNames.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace kestrum {
namespace {

// "KFTC", then a format number: a file of another format is not read.
constexpr quint32 kMagic = 0x4b465443;
// Raise this whenever the layout written by serialized changes, or parse would take old bytes for
// new fields.
constexpr quint32 kFormat = 1;

void put(QByteArray& out, quint64 value)
{
    const quint64 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void put32(QByteArray& out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// Reads fixed-size values off a byte array; any read past its end fails
// this and every later read.
class Reader {
public:
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes)
    {
    }
    template <typename T>
    std::optional<T> next()
    {
        // The failure flag stays set, so a short read cannot be followed by a smaller one that
        // happens to fit.
        if (m_failed || m_at + qsizetype(sizeof(T)) > m_bytes.size()) {
            m_failed = true;
            return std::nullopt;
        }
        T value = qFromLittleEndian<T>(m_bytes.constData() + m_at);
        m_at += qsizetype(sizeof(T));
        return value;
    }
    std::optional<QByteArray> bytes(qsizetype count)
    {
        if (m_failed || count < 0 || m_at + count > m_bytes.size()) {
            m_failed = true;
            return std::nullopt;
        }
        QByteArray out = m_bytes.mid(m_at, count);
        m_at += count;
        return out;
    }
    bool atEnd() const { return !m_failed && m_at == m_bytes.size(); }

private:
    // Held by reference: the array must outlive the reader.
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

} // namespace

std::optional<std::optional<quint64>> FoldedTextCache::find(const QString& fileName, const FileStamp& stamp) const
{
    const auto known = m_files.constFind(fileName);
    if (known == m_files.constEnd() || !(known->stamp == stamp))
        return std::nullopt;
    return known->hash;
}

void FoldedTextCache::insert(const QString& fileName, const FileStamp& stamp, std::optional<quint64> hash)
{
    m_files.insert(fileName, Known{stamp, hash});
}

// The key is the first 16 hex digits, 8 bytes, of a SHA-256 over the absolute path. Symbolic links
// are not resolved, so two spellings of one folder get two cache files.
QString FoldedTextCache::pathFor(const QString& dataFolder)
{
    // One file per data folder: tests and a moved library never share one.
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(dataFolder).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/Kestrum/folded-texts-") + QString::fromLatin1(key) + QStringLiteral(".bin");
}

QByteArray FoldedTextCache::serialized() const
{
    QByteArray out;
    // A size hint only: an entry takes 45 bytes (4 + 32 + 1 + 8) plus its name.
    out.reserve(16 + m_files.size() * 80);
    put32(out, kMagic);
    put32(out, kFormat);
    put(out, quint64(m_files.size()));
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        const QByteArray name = it.key().toUtf8();
        put32(out, quint32(name.size()));
        out.append(name);
        put(out, quint64(it->stamp.size));
        put(out, quint64(it->stamp.modifiedNs));
        put(out, quint64(it->stamp.changedNs));
        put(out, it->stamp.inode);
        // The flag keeps a real hash of 0 apart from a missing one, which is also written as 0.
        out.append(char(it->hash ? 1 : 0));
        put(out, it->hash.value_or(0));
    }
    return out;
}

std::optional<FoldedTextCache> FoldedTextCache::parse(const QByteArray& bytes)
{
    Reader in(bytes);
    // An empty optional differs from any value, so input too short for the header is refused here
    // as well.
    if (in.next<quint32>() != kMagic || in.next<quint32>() != kFormat)
        return std::nullopt;
    const std::optional<quint64> count = in.next<quint64>();
    if (!count)
        return std::nullopt;
    FoldedTextCache cache;
    // The count is not used to reserve memory; one larger than the data ends at the first failed
    // read.
    for (quint64 i = 0; i < *count; ++i) {
        const std::optional<quint32> length = in.next<quint32>();
        if (!length)
            return std::nullopt;
        const std::optional<QByteArray> name = in.bytes(qsizetype(*length));
        const std::optional<quint64> size = in.next<quint64>();
        const std::optional<quint64> modified = in.next<quint64>();
        const std::optional<quint64> changed = in.next<quint64>();
        const std::optional<quint64> inode = in.next<quint64>();
        const std::optional<quint8> hasHash = in.next<quint8>();
        const std::optional<quint64> hash = in.next<quint64>();
        // Reads fail from the first one past the end on: checking the last suffices.
        if (!hash || *hasHash > 1)
            return std::nullopt;
        const QString fileName = QString::fromUtf8(*name);
        // Only names of prompt files: the cache never names anything else.
        if (!PromptFileNames::isPromptFileName(fileName))
            return std::nullopt;
        cache.insert(fileName, FileStamp{qint64(*size), qint64(*modified), qint64(*changed), *inode},
                     *hasHash ? std::optional<quint64>(*hash) : std::nullopt);
    }
    if (!in.atEnd())
        return std::nullopt;
    return cache;
}

FoldedTextCache FoldedTextCache::load(const QString& path)
{
    const std::optional<QByteArray> bytes = PrivateFiles::readRegularFile(path);
    if (!bytes)
        return {};
    return parse(*bytes).value_or(FoldedTextCache());
}

bool FoldedTextCache::save(const QString& path) const
{
    // The folder has to exist before the write; if it cannot be ensured, no write is tried.
    return PrivateFiles::ensureDirectory(QFileInfo(path).absolutePath()) &&
           PrivateFiles::writeAtomically(path, serialized());
}

} // namespace kestrum
