#include "HunspellCompoundWords.h"

#include "HunspellDictionary.h"

namespace kestrum {

namespace {

constexpr qsizetype kMinPart = 3;
// A compound of more than three parts is rare; deeper splits mostly cut
// names into chance words.
constexpr int kMaxParts = 3;

} // namespace

HunspellCompoundWords::HunspellCompoundWords(const QString& dictionaryDir)
    : m_dictionary(std::make_unique<HunspellDictionary>(dictionaryDir + QStringLiteral("/de_DE.aff"),
                                                        dictionaryDir + QStringLiteral("/de_DE.dic")))
{
}

HunspellCompoundWords::~HunspellCompoundWords() = default;

bool HunspellCompoundWords::isAvailable() const
{
    return m_dictionary->isAvailable();
}

// A word of the dictionary itself or an inflected form of one; a compound
// Hunspell accepts only through its compounding rules has no stem.
bool HunspellCompoundWords::known(const QString& word) const
{
    if (!m_dictionary->stems(word).isEmpty())
        return true;
    const QString capital = word.left(1).toUpper() + word.mid(1);
    return capital != word && !m_dictionary->stems(capital).isEmpty();
}

QList<qsizetype> HunspellCompoundWords::partStarts(const QString& foldedWord) const
{
    QList<qsizetype> starts;
    for (const QChar c : foldedWord) {
        if (!c.isLetter())
            return starts;
    }
    if (foldedWord.size() < 2 * kMinPart || known(foldedWord))
        return starts;
    qsizetype end = foldedWord.size();
    while (end >= 2 * kMinPart && starts.size() + 1 < kMaxParts) {
        qsizetype head = -1;
        for (qsizetype cut = kMinPart; cut + kMinPart <= end; ++cut) {
            if (known(foldedWord.mid(cut, end - cut))) {
                head = cut;
                break;
            }
        }
        if (head < 0)
            break;
        starts.prepend(head);
        end = head;
    }
    return starts;
}

} // namespace kestrum
