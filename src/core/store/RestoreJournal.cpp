/*
 * Keeps a durable record of a restore's file moves and uses it to finish or undo an interrupted
 * restore. write() stores the moves and a token in the staging folder; recover() finds such
 * folders in the data folder and compares the journal's token with the one in the store. A match
 * means the new records were committed, so remaining files go into place; otherwise undo() brings
 * the old files back. The journal is removed before its staging folder is deleted.
 */
#include "RestoreJournal.h"

#include "ModelContext.h"
#include "PromptFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcJournal, "kestrum.store.restore")

namespace kestrum {
namespace {

constexpr char kJournalMagic[] = "kestrum-restore-journal 1";
constexpr char kJournalEnd[] = "end";

QByteArray journalEncoded(const QString& path)
{
    return QFile::encodeName(path);
}

bool journalSyncPath(const QString& path, int flags)
{
    const int fd = ::open(journalEncoded(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A rename or unlink survives a power loss for certain only once the folder holding the name is
// synced; syncing the file does not cover it.
bool journalSyncFolder(const QString& path)
{
    return journalSyncPath(path, O_RDONLY | O_DIRECTORY);
}

// lstat: a link counts as a file that is there.
bool journalPresent(const QString& path)
{
    struct stat st;
    return ::lstat(journalEncoded(path).constData(), &st) == 0;
}

// rename replaces an existing target file without asking and fails across file systems, so callers
// check first what is in the way.
bool journalMove(const QString& from, const QString& to)
{
    return ::rename(journalEncoded(from).constData(), journalEncoded(to).constData()) == 0;
}

bool journalWriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take fewer bytes than asked: if 60 of 100 go out, the next round starts at byte 60
    // with 40 left.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// A path the journal may name: relative, inside the data folder.
bool journalPathInside(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    // A doubled or trailing slash yields an empty part, so "a//b" and "a/" are refused just like
    // "../b".
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& p) { return p.isEmpty() || p == u"." || p == u".."; });
}

// A file set aside is named by its index in `replaced`, so that list must keep its order between
// setting files aside and undo().
QString journalAsidePath(const QString& stagingFolder, qsizetype i)
{
    return stagingFolder + u'/' + QLatin1String(RestoreJournal::asideFolder) + u'/' + QString::number(i);
}

} // namespace

bool RestoreJournal::write(const QString& stagingFolder, const Moves& moves)
{
    QByteArray text = QByteArray(kJournalMagic) + '\n' + moves.token.toByteArray(QUuid::WithoutBraces) + '\n';
    text += QByteArray::number(moves.replaced.size()) + '\n';
    // Percent-encoded, so no name can break a line.
    for (const QString& path : moves.replaced)
        text += QUrl::toPercentEncoding(path, "/") + '\n';
    text += QByteArray::number(moves.staged.size()) + '\n';
    for (const QString& name : moves.staged)
        text += QUrl::toPercentEncoding(name) + '\n';
    text += QByteArray(kJournalEnd) + '\n';

    const QString part = stagingFolder + QStringLiteral("/.journal.part");
    const int fd = ::open(journalEncoded(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // The content is synced before the rename; otherwise a crash could leave the final name on an
    // incomplete journal.
    const bool written = journalWriteAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || !journalMove(part, stagingFolder + u'/' + QLatin1String(fileName))) {
        QFile::remove(part);
        return false;
    }
    // False here means the journal has its final name but the folder could not be synced.
    return journalSyncFolder(stagingFolder);
}

// A journal already gone counts as removed. The sync must precede deleting the staging folder: if
// the journal came back after a crash with its staged files gone, undo() could take an old library
// file of the same name for a placed one.
bool RestoreJournal::remove(const QString& stagingFolder)
{
    const QString path = stagingFolder + u'/' + QLatin1String(fileName);
    if (::unlink(journalEncoded(path).constData()) != 0 && errno != ENOENT)
        return false;
    return journalSyncFolder(stagingFolder);
}

std::optional<RestoreJournal::Moves> RestoreJournal::read(const QString& stagingFolder)
{
    QFile file(stagingFolder + u'/' + QLatin1String(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    qsizetype at = 0;
    auto next = [&]() -> std::optional<QByteArray> {
        if (at >= lines.size())
            return std::nullopt;
        return lines.at(at++);
    };
    if (next() != QByteArray(kJournalMagic))
        return std::nullopt;
    Moves moves;
    const std::optional<QByteArray> token = next();
    moves.token = token ? QUuid::fromString(QLatin1String(*token)) : QUuid();
    if (moves.token.isNull())
        return std::nullopt;
    // Reads a count line and that many paths, advancing the shared position `at`. With
    // `plainNames` a path must be a prompt file name; otherwise it may include subfolders.
    auto list = [&](QStringList* out, bool plainNames) {
        const std::optional<QByteArray> countLine = next();
        bool ok = false;
        const qsizetype count = countLine ? countLine->toLongLong(&ok) : -1;
        // Each entry takes a line, so a count above the number of lines cannot be true.
        if (!ok || count < 0 || count > lines.size())
            return false;
        for (qsizetype i = 0; i < count; ++i) {
            const std::optional<QByteArray> line = next();
            if (!line)
                return false;
            const QString path = QUrl::fromPercentEncoding(*line);
            if (plainNames ? !PromptFileNames::isPromptFileName(path) : !journalPathInside(path))
                return false;
            out->append(path);
        }
        return true;
    };
    // The order of these calls is the file's order, as they share one position. A journal cut
    // short lacks the end line and is refused.
    if (!list(&moves.replaced, false) || !list(&moves.staged, true) || next() != QByteArray(kJournalEnd))
        return std::nullopt;
    return moves;
}

// Can be repeated after an interruption, because each step looks at where the file is now. A
// failed move does not stop the others; it only makes the result false.
bool RestoreJournal::undo(const QString& dataFolder, const QString& stagingFolder, const Moves& moves)
{
    bool whole = true;
    // A staged file no longer in the staging folder but in the data folder
    // was moved into place: it goes back. All files were set aside before
    // the first one was placed, so nothing of the old library is in the way.
    for (qsizetype j = moves.staged.size() - 1; j >= 0; --j) {
        const QString staged = stagingFolder + u'/' + moves.staged.at(j);
        const QString placed = dataFolder + u'/' + moves.staged.at(j);
        // Still in staging means never placed or already moved back; in neither folder means there
        // is nothing to move.
        if (journalPresent(staged) || !journalPresent(placed))
            continue;
        if (!journalMove(placed, staged)) {
            whole = false;
            qCWarning(lcJournal) << "could not move a restored file back";
        }
    }
    // Must follow the loop above: for a name in both lists, bringing the old file back first would
    // overwrite the new one, and that loop would then carry the old file into staging.
    for (qsizetype i = moves.replaced.size() - 1; i >= 0; --i) {
        const QString aside = journalAsidePath(stagingFolder, i);
        if (!journalPresent(aside))
            continue;
        const QString original = dataFolder + u'/' + moves.replaced.at(i);
        QDir().mkpath(QFileInfo(original).absolutePath());
        if (!journalMove(aside, original)) {
            whole = false;
            qCWarning(lcJournal) << "could not move a file of the library back";
        }
    }
    journalSyncFolder(dataFolder);
    journalSyncFolder(stagingFolder);
    return whole;
}

// Spares listing a large data folder when its link count proves it has no subfolder. In doubt the
// answer is true, which costs only a listing, while a wrong false would leave a restore unsettled.
bool RestoreJournal::mayHoldFolders(const QString& folder)
{
    const QByteArray path = journalEncoded(folder);
    struct statfs fs {};
    struct stat info {};
    if (::statfs(path.constData(), &fs) != 0 || ::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return true;
    // File systems whose folders have 2 links plus one per subfolder (others
    // report 1 or anything, and are listed).
    constexpr long kExt = 0xEF53;
    constexpr long kXfs = 0x58465342;
    constexpr long kTmpfs = 0x01021994;
    const long type = long(fs.f_type);
    if (type != kExt && type != kXfs && type != kTmpfs)
        return true;
    // No subfolder gives 2 links, one staging folder gives 3. Other values, such as 1, also lead
    // to a listing.
    return info.st_nlink != 2;
}

RestoreJournal::Outcome RestoreJournal::recover(ModelContext& context, const QString& dataFolder)
{
    Outcome outcome;
    if (!mayHoldFolders(dataFolder))
        return outcome;
    const QStringList folders = QDir(dataFolder).entryList({QLatin1String(stagingPrefix) + u'*'},
                                                          QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString& name : folders) {
        const QString staging = dataFolder + u'/' + name;
        const bool hasJournal = journalPresent(staging + u'/' + QLatin1String(fileName));
        const std::optional<Moves> moves = hasJournal ? read(staging) : std::nullopt;
        if (hasJournal && !moves) {
            // Written through a temporary file and renamed: a journal that
            // does not read is not ours to act on.
            qCWarning(lcJournal) << "a restore journal that cannot be read is left alone";
            ++outcome.kept;
            continue;
        }
        if (moves) {
            const std::optional<QString> token = context.metaValue(QLatin1String(tokenKey));
            if (!token) {
                ++outcome.kept; // the store cannot say; try again next launch
                continue;
            }
            // The stored token tells whether the commit happened: any other value means this
            // restore's records never took effect, so its files are undone.
            if (*token == moves->token.toString(QUuid::WithoutBraces)) {
                // Committed: the new library's records are stored; every
                // file was in place before the commit. What is left here is
                // the old library's.
                for (const QString& staged : moves->staged) {
                    const QString from = staging + u'/' + staged;
                    if (journalPresent(from) && !journalMove(from, dataFolder + u'/' + staged))
                        qCWarning(lcJournal) << "could not move a restored file into place";
                }
                // The moves are synced before the journal that describes them is removed.
                journalSyncFolder(dataFolder);
                ++outcome.finished;
            } else if (undo(dataFolder, staging, *moves)) {
                ++outcome.undone;
            } else {
                // The journal stays in place, so a later run can try the undo again.
                ++outcome.kept;
                continue;
            }
            // Settled: without the journal, what remains is only leftovers.
            if (!remove(staging)) {
                ++outcome.kept;
                continue;
            }
        } else {
            // Without a journal no moves are recorded to finish or undo. A folder whose deletion
            // failed after its journal was removed also ends up here on the next run.
            ++outcome.removed;
        }
        if (!QDir(staging).removeRecursively())
            qCWarning(lcJournal) << "could not remove a restore's staging folder";
    }
    return outcome;
}

} // namespace kestrum
