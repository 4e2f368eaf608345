#include "LineRereader.h"

#include "LatinLanguageGuess.h"
#include "PageImage.h"
#include "RecognitionScripts.h"

namespace kestrum {

namespace {

// Clean text of the right script reads at 87-97 (prose at 95 and more);
// the wrong script's model gives its look-alikes 60-80.
constexpr float kRereadBelow = 90.0f;
// A reading in another script replaces the first only when clearly surer.
constexpr float kRereadMargin = 8.0f;
// The script's other languages share its letters: a smaller lead will do.
constexpr float kOtherLanguagesMargin = 4.0f;
// The same languages on the line alone, upscaled: the surer reading wins.
constexpr float kUpscaledMargin = 2.0f;

// Whether a reading may replace the line's: one in the same letters when
// it is surer; one that turns the line into another script only when it
// also names more of its words. Look-alike letters of another script
// ("огдег5" for "orders") make no words, however sure the model is of their
// shapes. Too few words to tell: the confidence alone decides.
bool mayReplace(const RecognizedLine& other, const RecognizedLine& line)
{
    if (RecognitionScripts::dominantScript({other.text}) == RecognitionScripts::dominantScript({line.text}))
        return true;
    if (other.longWords == 0 || line.longWords == 0)
        return true;
    return other.knownWords * line.longWords > line.knownWords * other.longWords;
}

} // namespace

LineRereader::LineRereader(const TesseractLineReader& reader)
    : m_reader(reader)
{ }

bool LineRereader::needsRereading(const RecognizedLine& line)
{
    return (line.confidence < kRereadBelow || line.unsureUnknownWord) && !line.box.isEmpty();
}

QStringList LineRereader::firstRereadLanguages(const RecognizedLine& line, const RereadPlan& plan)
{
    // The first step of reread(), without reading.
    if (!needsRereading(line))
        return {};
    if (line.confidence >= kLikelyOtherLanguage && line.unknownWords && !plan.others.isEmpty()
        && (line.confidence < kRereadBelow || line.unsureUnknownWord)) {
        const QString guess =
            plan.others.size() > 1 ? LatinLanguageGuess::of(line.text, plan.leading + plan.others) : QString();
        if (guess.isEmpty())
            return plan.others;
        if (!plan.leading.contains(guess))
            return {guess};
    }
    const bool otherScript =
        line.confidence < kRereadBelow && (line.confidence < kLikelyOtherLanguage || line.unknownWords);
    return otherScript ? plan.nextLeading : QStringList();
}

LineRereader::Used LineRereader::reread(RecognizedLine& line, const RereadPlan& plan, bool helper) const
{
    // Readings are compared at the page's scale: an upscaled line reads
    // surer whatever its language.
    Used used;
    const int s = plan.scale;
    QImage lineImage = plan.page->copy(line.box.adjusted(-4 * s, -3 * s, 4 * s, 3 * s).intersected(plan.page->rect()));
    // A line in a dark panel of a light page: its own ground decides.
    if (PageImage::lightOnDark(lineImage))
        lineImage.invertPixels();
    int lineScale = s;
    const auto surer = [&](const QStringList& languages, float margin) {
        // The helper thread reads the page's languages with their second engine.
        const int instance = helper && languages == plan.leading ? 1 : 0;
        std::optional<RecognizedLine> other = m_reader.readLine(languages, lineImage, lineScale, line.box, instance);
        if (!other || other->text.isEmpty() || other->confidence <= line.confidence + margin)
            return false;
        if (!mayReplace(*other, line))
            return false;
        line = *other;
        return true;
    };
    bool inNext = false;
    QStringList reader = plan.leading;
    const auto tryOthers = [&](bool next) {
        const QStringList& others = next ? plan.nextOthers : plan.others;
        const bool worth = line.unknownWords && (line.confidence < kRereadBelow || line.unsureUnknownWord);
        if (!worth || others.isEmpty())
            return false;
        // The line's common words may name its language: none of the others
        // when it is one the page was read with, else the one to read it with
        // before all of them.
        const QStringList& readWith = next ? plan.nextLeading : plan.leading;
        const QString guess = others.size() > 1 ? LatinLanguageGuess::of(line.text, readWith + others) : QString();
        if (readWith.contains(guess))
            return false;
        QList<QStringList> tries;
        if (!guess.isEmpty())
            tries << QStringList{guess};
        tries << others;
        for (const QStringList& languages : std::as_const(tries)) {
            if (surer(languages, kOtherLanguagesMargin)) {
                for (const QString& code : languages)
                    used.insert(code);
                reader = languages;
                return true;
            }
        }
        return false;
    };
    // A nearly sure reading with words the dictionaries do not know is
    // mostly another language of the same script; a far less sure one,
    // another script. A line whose every word the dictionaries know, or that
    // the same script's other languages read surer, is in that script.
    const bool othersFirst = line.confidence >= kLikelyOtherLanguage;
    const bool sameScript = othersFirst && tryOthers(false);
    const bool otherScript =
        !sameScript && line.confidence < kRereadBelow && (line.confidence < kLikelyOtherLanguage || line.unknownWords);
    if (otherScript && !plan.nextLeading.isEmpty() && surer(plan.nextLeading, kRereadMargin)) {
        for (const QString& code : plan.nextLeading)
            used.insert(code);
        inNext = true;
        reader = plan.nextLeading;
    }
    if (!othersFirst || inNext)
        tryOthers(inNext);
    // A page read at its own size: the line once more, upscaled, with the
    // languages that read it.
    if (line.confidence < kRereadBelow && s == 1) {
        lineImage = lineImage.scaled(lineImage.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        lineScale = 2;
        surer(reader, kUpscaledMargin);
    }
    return used;
}

} // namespace kestrum
