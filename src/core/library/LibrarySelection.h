#pragma once

#include "LibraryToolbarSection.h"
#include "SameText.h"
#include "core/store/PromptCaptureType.h"

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <type_traits>

namespace kestrum {

// What the library window shows: the sidebar's choice. A plain value.
//
// The capture-type enumeration belongs to the store; this type takes it as a
// parameter so that it needs nothing else of the store. It must be an enum
// with the cases `text`, `textWithScreenshot` and `screenshot`. The project
// names the store's instance `LibrarySelection`.
template <typename CaptureType>
class LibrarySelectionOf {
    static_assert(std::is_enum_v<CaptureType>, "the capture type is the store's enumeration");

public:
    // In this order; the ordinal is part of a selection's identity.
    enum class Kind { all, favorites, archive, category, tag, source, captureType };

    // The whole library except the archive and screenshots.
    LibrarySelectionOf() = default;

    static LibrarySelectionOf all() { return {}; }
    static LibrarySelectionOf favorites() { return LibrarySelectionOf(Kind::favorites); }
    static LibrarySelectionOf archive() { return LibrarySelectionOf(Kind::archive); }
    // A category key, exactly as prompts store it.
    static LibrarySelectionOf category(const QString& name) { return LibrarySelectionOf(Kind::category, name); }
    // One tag, optionally narrowed to one capture type (none: any type).
    static LibrarySelectionOf tag(const QString& name, std::optional<CaptureType> type = std::nullopt)
    {
        return LibrarySelectionOf(Kind::tag, name, type);
    }
    // A source application name, exactly as prompts store it.
    static LibrarySelectionOf source(const QString& name) { return LibrarySelectionOf(Kind::source, name); }
    static LibrarySelectionOf captureType(CaptureType type) { return LibrarySelectionOf(Kind::captureType, {}, type); }

    Kind kind() const { return m_kind; }
    // The category, tag or source name; empty for the other kinds.
    const QString& name() const { return m_name; }
    // The tag's narrowing type, or the selected capture type; none otherwise.
    std::optional<CaptureType> type() const { return m_type; }

    // Whether the toolbar's general category and source menus narrow this selection.
    bool supportsFilters() const
    {
        switch (m_kind) {
        case Kind::all:
        case Kind::favorites:
        case Kind::archive: return true;
        case Kind::captureType: return m_type != CaptureType::screenshot;
        case Kind::category:
        case Kind::tag:
        case Kind::source: return false;
        }
        return false;
    }

    // Which section menus the toolbar shows for this selection.
    LibraryToolbarSection toolbarSection() const
    {
        switch (m_kind) {
        case Kind::category: return LibraryToolbarSection::category;
        case Kind::source: return LibraryToolbarSection::source;
        case Kind::captureType:
            return m_type == CaptureType::screenshot ? LibraryToolbarSection::screenshot : LibraryToolbarSection::prompts;
        case Kind::all:
        case Kind::favorites:
        case Kind::archive:
        case Kind::tag: return LibraryToolbarSection::prompts;
        }
        return LibraryToolbarSection::prompts;
    }

    // Same kind and equal payloads: names as exact, case-sensitive texts
    // (canonically equivalent Unicode is equal), types both absent or equal.
    friend bool operator==(const LibrarySelectionOf& a, const LibrarySelectionOf& b)
    {
        return a.m_kind == b.m_kind && a.m_type == b.m_type && sameText(QStringView(a.m_name), QStringView(b.m_name));
    }
    friend bool operator!=(const LibrarySelectionOf& a, const LibrarySelectionOf& b) { return !(a == b); }

    // Consistent with ==: the ordinal, then the name in its canonical form, then
    // an absent/present marker and the type.
    friend size_t qHash(const LibrarySelectionOf& s, size_t seed = 0)
    {
        using Underlying = std::underlying_type_t<CaptureType>;
        const Underlying type = s.m_type ? Underlying(*s.m_type) : Underlying();
        return qHashMulti(seed, int(s.m_kind), canonicalText(s.m_name), s.m_type.has_value(), type);
    }

private:
    explicit LibrarySelectionOf(Kind kind, const QString& name = {}, std::optional<CaptureType> type = std::nullopt)
        : m_kind(kind), m_name(name), m_type(type)
    {
    }

    Kind m_kind = Kind::all;
    QString m_name;
    std::optional<CaptureType> m_type;
};

// The sidebar selection over the store's capture types.
using LibrarySelection = LibrarySelectionOf<PromptCaptureType>;

} // namespace kestrum
