/*
 * Writes a compiled lexicon as one flat binary file and maps it back for lookups without parsing.
 * A fixed header gives the offsets of five 8-byte-aligned sections: entry starts, features, two
 * open-addressed hash tables and the mean vector. open checks the header, section bounds, checksum
 * and contents in that order, and the accessors rely on those checks instead of repeating them.
 * The tables made by hashTable are probed by find, so both must use the same mask and step.
 */
#include "LexiconFile.h"

#include <QSaveFile>

#include <cstring>
#include <zlib.h>

namespace kestrum::lexical {

namespace {

constexpr char kMagic[8] = {'K', 'S', 'T', 'L', 'E', 'X', '0', '1'};

// Copied to and from the file as raw bytes, so field order, sizes and the machine's byte order are
// part of the format.
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t dimension;
    std::uint64_t signature;
    std::uint32_t entryCount;
    std::uint32_t featureCount;
    std::uint32_t formSlots;
    std::uint32_t stemSlots;
    std::uint64_t offEntryStarts;
    std::uint64_t offFeatures;
    std::uint64_t offForms;
    std::uint64_t offStems;
    std::uint64_t offMean;
    std::uint64_t totalSize;
    std::uint32_t bodyCrc;
    std::uint32_t reserved;
};
// Guards against padding or a changed size. Swapping two fields of equal size would still pass, so
// such a change needs a new formatVersion.
static_assert(sizeof(Header) == 96);

// The on-disk form of LexiconFile::Slot; the two must keep the same layout. Key 0 marks an empty
// slot.
struct SlotOut {
    std::uint64_t key;
    std::uint32_t entry;
    std::uint32_t reserved;
};

// Returns a power of two, at least 16 and more than twice the number of keys: 7 keys need 15 and
// get 16, 8 keys need 17 and get 32. The power of two lets a mask replace the modulo, and the
// spare slots keep probe runs short.
std::uint32_t slotCountFor(std::size_t keys)
{
    std::uint32_t n = 16;
    while (n < keys * 2 + 1)
        n <<= 1;
    return n;
}

// Fills the table by linear probing. Key 0 is skipped because it means "empty", and when a key
// occurs twice the first entry is kept.
std::vector<SlotOut> hashTable(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& pairs)
{
    std::vector<SlotOut> table(slotCountFor(pairs.size()), SlotOut{0, 0, 0});
    const std::uint64_t mask = table.size() - 1;
    for (const auto& [key, entry] : pairs) {
        if (key == 0)
            continue;
        // With 16 slots, keys 5 and 21 both start at slot 5; the second one to arrive moves on to
        // slot 6, wrapping to 0 after the last slot.
        std::uint64_t i = key & mask;
        while (table[i].key != 0 && table[i].key != key)
            i = (i + 1) & mask;
        if (table[i].key == 0)
            table[i] = SlotOut{key, entry, 0};
    }
    return table;
}

// Rounds up to a multiple of 8: 12 becomes 16, 16 stays 16.
std::size_t align8(std::size_t n)
{
    return (n + 7) & ~std::size_t(7);
}

} // namespace

bool LexiconFile::write(const LexiconImage& image, const QString& path)
{
    // entryStarts holds one more element than there are entries, the end of the last one, so even
    // an image without words needs a single start.
    if (image.entryStarts.empty() || image.mean.size() != image.dimension)
        return false;
    const auto forms = hashTable(image.forms);
    const auto stems = hashTable(image.stems);

    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = formatVersion;
    h.dimension = image.dimension;
    h.signature = image.signature;
    h.entryCount = static_cast<std::uint32_t>(image.entryStarts.size() - 1);
    h.featureCount = static_cast<std::uint32_t>(image.features.size());
    h.formSlots = static_cast<std::uint32_t>(forms.size());
    h.stemSlots = static_cast<std::uint32_t>(stems.size());
    std::size_t off = sizeof(Header);
    h.offEntryStarts = off;
    // Three starts after the 96-byte header end at 108, so the features begin at 112. The
    // alignment lets open point typed arrays straight into the mapping.
    off = align8(off + image.entryStarts.size() * sizeof(std::uint32_t));
    h.offFeatures = off;
    off = align8(off + image.features.size() * sizeof(PackedFeature));
    h.offForms = off;
    off = align8(off + forms.size() * sizeof(SlotOut));
    h.offStems = off;
    off = align8(off + stems.size() * sizeof(SlotOut));
    h.offMean = off;
    off = align8(off + image.mean.size() * sizeof(float));
    h.totalSize = off;

    // Zero filling gives the padding between sections a fixed value; the checksum covers those
    // bytes too.
    QByteArray bytes(static_cast<qsizetype>(off), '\0');
    char* base = bytes.data();
    std::memcpy(base + h.offEntryStarts, image.entryStarts.data(), image.entryStarts.size() * sizeof(std::uint32_t));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!image.features.empty())
        std::memcpy(base + h.offFeatures, image.features.data(), image.features.size() * sizeof(PackedFeature));
    std::memcpy(base + h.offForms, forms.data(), forms.size() * sizeof(SlotOut));
    std::memcpy(base + h.offStems, stems.data(), stems.size() * sizeof(SlotOut));
    std::memcpy(base + h.offMean, image.mean.data(), image.mean.size() * sizeof(float));
    // The checksum can only be taken once the body is complete, and it is itself a header field,
    // so the header is copied in last and stays outside the sum.
    h.bodyCrc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(base + sizeof(Header)), static_cast<uInt>(off - sizeof(Header))));
    std::memcpy(base, &h, sizeof h);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // Drops the temporary file and leaves a previous lexicon at `path` as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Neither the checksum nor the contents are examined here, so a file that passes can still be
// refused by open.
bool LexiconFile::looksCurrent(const QString& path, std::uint64_t signature, std::uint32_t dimension)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Header h;
    if (file.read(reinterpret_cast<char*>(&h), sizeof h) != static_cast<qint64>(sizeof h))
        return false;
    return std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == formatVersion && h.signature == signature
        && h.dimension == dimension && h.totalSize == static_cast<quint64>(file.size());
}

std::unique_ptr<LexiconFile> LexiconFile::open(const QString& path, std::uint64_t signature,
                                               std::uint32_t dimension)
{
    std::unique_ptr<LexiconFile> lex(new LexiconFile);
    lex->m_file.setFileName(path);
    if (!lex->m_file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = lex->m_file.size();
    // Must come before the header is copied out of the mapping, which would otherwise be read past
    // its end.
    if (size < static_cast<qint64>(sizeof(Header)))
        return nullptr;
    const uchar* map = lex->m_file.map(0, size);
    if (!map)
        return nullptr;
    Header h;
    std::memcpy(&h, map, sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != formatVersion || h.signature != signature
        || h.dimension != dimension || dimension == 0 || dimension > 65536 || h.totalSize != static_cast<quint64>(size))
        return nullptr;
    // Testing the offset against the size first keeps the subtraction from wrapping; adding offset
    // and length instead could overflow with a forged offset.
    auto within = [&](std::uint64_t offset, std::uint64_t bytes) {
        return offset % 8 == 0 && offset >= sizeof(Header) && offset <= static_cast<quint64>(size)
            && bytes <= static_cast<quint64>(size) - offset;
    };
    // The counts are widened to 64 bits before multiplying, so a huge count cannot wrap to a small
    // section size.
    if (!within(h.offEntryStarts, (std::uint64_t(h.entryCount) + 1) * sizeof(std::uint32_t))
        || !within(h.offFeatures, std::uint64_t(h.featureCount) * sizeof(PackedFeature))
        || !within(h.offForms, std::uint64_t(h.formSlots) * sizeof(Slot))
        || !within(h.offStems, std::uint64_t(h.stemSlots) * sizeof(Slot))
        || !within(h.offMean, std::uint64_t(h.dimension) * sizeof(float)))
        return nullptr;
    // find masks with count - 1, which reaches every slot only when the count is a power of two.
    // Zero passes the bit test and is refused separately.
    if ((h.formSlots & (h.formSlots - 1)) != 0 || (h.stemSlots & (h.stemSlots - 1)) != 0 || h.formSlots == 0
        || h.stemSlots == 0)
        return nullptr;
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(map + sizeof(Header)), static_cast<uInt>(size - sizeof(Header))));
    if (crc != h.bodyCrc)
        return nullptr;

    // These pointers look into the mapping owned by m_file, so they live exactly as long as the
    // LexiconFile.
    lex->m_map = map;
    lex->m_size = size;
    lex->m_dimension = h.dimension;
    lex->m_entryCount = h.entryCount;
    lex->m_entryStarts = reinterpret_cast<const std::uint32_t*>(map + h.offEntryStarts);
    lex->m_features = reinterpret_cast<const PackedFeature*>(map + h.offFeatures);
    lex->m_forms = reinterpret_cast<const Slot*>(map + h.offForms);
    lex->m_formSlots = h.formSlots;
    lex->m_stems = reinterpret_cast<const Slot*>(map + h.offStems);
    lex->m_stemSlots = h.stemSlots;
    lex->m_mean = reinterpret_cast<const float*>(map + h.offMean);

    // The checksum guards against damage, these against a well-formed file
    // with impossible contents.
    std::uint32_t previous = 0;
    // Runs up to and including entryCount to cover the closing start. Starts that never fall and
    // never pass featureCount keep `b - a` in features() from wrapping and its span inside the
    // section.
    for (std::uint32_t i = 0; i <= h.entryCount; ++i) {
        const std::uint32_t s = lex->m_entryStarts[i];
        if (s < previous || s > h.featureCount)
            return nullptr;
        previous = s;
    }
    for (std::uint32_t i = 0; i < h.featureCount; ++i) {
        // A bucket is an index into a vector of `dimension` elements, so it has to be below that.
        if (lex->m_features[i].bucket >= h.dimension)
            return nullptr;
    }
    for (const auto& [table, count] : {std::pair{lex->m_forms, h.formSlots}, std::pair{lex->m_stems, h.stemSlots}}) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Only occupied slots are checked, since find never returns the entry of an empty one.
            if (table[i].key != 0 && table[i].entry >= h.entryCount)
                return nullptr;
        }
    }
    return lex;
}

// Follows the probe sequence of hashTable until it meets the key or an empty slot. Counting the
// probes ends the search even in a table read from a file without any empty slot.
std::optional<std::uint32_t> LexiconFile::find(const Slot* table, std::uint32_t count, std::uint64_t key)
{
    if (key == 0 || count == 0)
        return std::nullopt;
    const std::uint64_t mask = count - 1;
    std::uint64_t i = key & mask;
    for (std::uint32_t probes = 0; probes < count; ++probes) {
        if (table[i].key == 0)
            return std::nullopt;
        if (table[i].key == key)
            return table[i].entry;
        i = (i + 1) & mask;
    }
    return std::nullopt;
}

// With starts 0, 3, 5, entry 1 gives the two features at 3 and 4. An entry out of range gives an
// empty span.
std::span<const PackedFeature> LexiconFile::features(std::uint32_t entry) const
{
    if (entry >= m_entryCount)
        return {};
    const std::uint32_t a = m_entryStarts[entry];
    const std::uint32_t b = m_entryStarts[entry + 1];
    return {m_features + a, b - a};
}

} // namespace kestrum::lexical
