#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kestrum::lexical {

// One hashed feature of a word: a dimension of the sentence vector and a
// signed weight in 1/32767 steps.
struct PackedFeature {
    std::uint16_t bucket;
    std::int16_t weight;
};

// A compiled lexicon in memory, as the builder makes it.
struct LexiconImage {
    std::uint32_t dimension = 0;
    std::uint64_t signature = 0;
    std::vector<std::uint32_t> entryStarts; // entry i: features [starts[i], starts[i+1])
    std::vector<PackedFeature> features;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> forms; // folded word hash -> entry
    std::vector<std::pair<std::uint64_t, std::uint32_t>> stems; // stem hash -> entry
    std::vector<float> mean;                                    // mean word vector
};

// A compiled lexicon file, memory-mapped read-only. Every offset and index
// is checked when the file is opened, so a damaged file is refused rather
// than read out of bounds.
class LexiconFile {
public:
    static constexpr std::uint32_t formatVersion = 1;

    // Writes `image` to `path` atomically (temporary file, then rename).
    static bool write(const LexiconImage& image, const QString& path);

    // Maps `path`; nothing when it is missing, damaged, or was built from
    // other sources (signature) or for another dimension.
    static std::unique_ptr<LexiconFile> open(const QString& path, std::uint64_t signature,
                                             std::uint32_t dimension);
    // Whether `path` claims to be such a file, from its header alone: cheap,
    // for asking whether a build is needed without mapping the whole file.
    static bool looksCurrent(const QString& path, std::uint64_t signature, std::uint32_t dimension);

    std::uint32_t dimension() const { return m_dimension; }
    std::uint32_t entryCount() const { return m_entryCount; }
    std::optional<std::uint32_t> findForm(std::uint64_t keyHash) const { return find(m_forms, m_formSlots, keyHash); }
    std::optional<std::uint32_t> findStem(std::uint64_t keyHash) const { return find(m_stems, m_stemSlots, keyHash); }
    std::span<const PackedFeature> features(std::uint32_t entry) const;
    std::span<const float> mean() const { return {m_mean, m_dimension}; }
    qint64 sizeInBytes() const { return m_size; }

private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t entry;
        std::uint32_t reserved;
    };

    LexiconFile() = default;
    static std::optional<std::uint32_t> find(const Slot* table, std::uint32_t count, std::uint64_t key);

    QFile m_file;
    const uchar* m_map = nullptr;
    qint64 m_size = 0;
    std::uint32_t m_dimension = 0;
    std::uint32_t m_entryCount = 0;
    const std::uint32_t* m_entryStarts = nullptr;
    const PackedFeature* m_features = nullptr;
    const Slot* m_forms = nullptr;
    std::uint32_t m_formSlots = 0;
    const Slot* m_stems = nullptr;
    std::uint32_t m_stemSlots = 0;
    const float* m_mean = nullptr;
};

} // namespace kestrum::lexical
