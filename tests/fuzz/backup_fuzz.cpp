#include "FuzzSupport.h"

#include "core/backup/BackupDocumentCodec.h"
#include "platform/archive/LibzipEngine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kestrum;

namespace {

// The entry checks: no accepted name leaves the folder it is unpacked into.
void checkEntryName(const QString& name)
{
    if (!ZipEngine::isSafeEntryName(name))
        return;
    const QString cleaned = QDir::cleanPath(QStringLiteral("/root/x/") + name.trimmed());
    fuzz::require(cleaned.startsWith(QStringLiteral("/root/x/")) || cleaned == QStringLiteral("/root/x"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // data.json: what decodes encodes to bytes that decode to the same document.
    const auto decoded = BackupDocumentCodec::decode(bytes);
    if (const auto* document = std::get_if<BackupDocument>(&decoded)) {
        const QByteArray again = BackupDocumentCodec::encode(*document);
        const auto reread = BackupDocumentCodec::decode(again);
        const auto* second = std::get_if<BackupDocument>(&reread);
        fuzz::require(second != nullptr);
        fuzz::require(BackupDocumentCodec::encode(*second) == again);
    }

    checkEntryName(fuzz::text(data, size));

    // The bytes as an archive: opening checks every entry; what it lets
    // through has safe names and reads within the limits. Only inputs that
    // start like a ZIP file go to disk, which keeps the run fast.
    if (!bytes.startsWith("PK"))
        return 0;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.kestrumbackup"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    static const LibzipEngine engine;
    ZipEngine::Limits limits;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntries = 1000;
    BackupError error = BackupError::packFailed;
    if (auto reader = engine.open(path, limits, &error)) {
        for (const QString& name : reader->entryNames()) {
            fuzz::require(ZipEngine::isSafeEntryName(name));
            if (const auto entry = reader->read(name, limits.maxEntryBytes))
                fuzz::require(entry->size() <= limits.maxEntryBytes);
        }
    } else {
        fuzz::require(error == BackupError::invalidArchive);
    }
    return 0;
}
