#pragma once

#include "platform/SentenceEmbedder.h"

namespace kestrum {

// The answer of a machine without any sentence-embedding model installed:
// no language is served, so category inference uses keywords alone and
// semantic search finds nothing.
class NoSentenceEmbedder : public SentenceEmbedder {
public:
    bool hasLanguage(const QString& language) const override;
    std::optional<SentenceVector> vector(const QString& text, const QString& language) const override;
};

} // namespace kestrum
