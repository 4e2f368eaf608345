/*
 * Gives recogniser backends defaults built on recognizeLines.
 */
#include "TextRecognizer.h"

namespace kestrum {

TextRecognizer::~TextRecognizer() = default;

// An override of this overload hides the two-argument one in the subclass unless a using
// declaration brings it back.
TextRecognition TextRecognizer::recognize(const QImage& image, const QStringList& languages,
                                          const LanguagesFound&) const
{
    return TextRecognition{recognizeLines(image, languages), QString(), QStringList()};
}

void TextRecognizer::preload(const QStringList&) const { }

} // namespace kestrum
