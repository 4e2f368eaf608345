#include "TesseractLineReader.h"

#include "PageImage.h"
#include "TesseractEngines.h"
#include "TesseractLanguages.h"

#include <atomic>
#include <memory>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <thread>
#include <vector>

namespace kestrum {

namespace {

constexpr int kScreenDpi = 70;
// A word read less surely than this, unknown to the dictionaries, makes a
// line worth reading with the script's other languages however sure the
// line as a whole: English reads "Größe" as "GréBe" in a line of 90.
constexpr float kUnsureWord = 85.0f;
// Words of fewer letters are too short to say that a language is missing.
constexpr int kMinUnknownWordLetters = 3;
// A page is read in strips at once when each is at least this many pixels
// high (at the image's own size): some ten lines of interface text. Below,
// a second thread gains less than it costs to start.
constexpr int kMinStripHeight = 150;

QString withoutLineBreaks(const QString& text)
{
    QString line = text;
    while (!line.isEmpty() && (line.endsWith(QChar(u'\n')) || line.endsWith(QChar(u'\r'))))
        line.chop(1);
    line.replace(QChar(u'\n'), QChar(u' '));
    return line;
}

int letterCount(const tesseract::ResultIterator& it)
{
    std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
    if (!text)
        return 0;
    int letters = 0;
    for (const QChar c : QString::fromUtf8(text.get()))
        letters += c.isLetter() ? 1 : 0;
    return letters;
}

// Counts a word long enough to say something of the language: known to a
// loaded dictionary, or not, and then perhaps known to another language.
void noteWord(const tesseract::ResultIterator& it, RecognizedLine& line)
{
    if (letterCount(it) < kMinUnknownWordLetters)
        return;
    ++line.longWords;
    if (it.WordIsFromDictionary()) {
        ++line.knownWords;
        return;
    }
    line.unknownWords = true;
    if (it.Confidence(tesseract::RIL_WORD) < kUnsureWord)
        line.unsureUnknownWord = true;
}

} // namespace

TesseractLineReader::TesseractLineReader(TesseractEngines& engines)
    : m_engines(engines)
{ }

void TesseractLineReader::setImage(tesseract::TessBaseAPI& api, const QImage& grey, int scale)
{
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    api.SetSourceResolution(kScreenDpi * scale);
}

std::optional<QList<RecognizedLine>> TesseractLineReader::readStrip(const QStringList& languages, const QImage& strip,
                                                                    int scale, int instance) const
{
    const TesseractEngines::Lease lease = m_engines.lease(TesseractLanguages::setName(languages), instance);
    tesseract::TessBaseAPI* api = lease.api();
    if (!api)
        return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_AUTO);
    setImage(*api, strip, scale);
    QList<RecognizedLine> lines;
    if (api->Recognize(nullptr) != 0)
        return lines;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it || it->Empty(tesseract::RIL_WORD))
        return lines;
    std::optional<RecognizedLine> line;
    const auto finish = [&] {
        if (line && !line->text.trimmed().isEmpty())
            lines << *line;
        line.reset();
    };
    do {
        if (!line || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            finish();
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            line.emplace();
            line->text = withoutLineBreaks(QString::fromUtf8(text ? text.get() : ""));
            line->confidence = it->Confidence(tesseract::RIL_TEXTLINE);
            int left = 0, top = 0, right = 0, bottom = 0;
            if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                line->box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        noteWord(*it, *line);
    } while (it->Next(tesseract::RIL_WORD));
    finish();
    return lines;
}

std::optional<QList<RecognizedLine>> TesseractLineReader::readPage(const QStringList& languages, const QImage& grey,
                                                                   int scale, const StripWork& work) const
{
    const QList<int> cuts = PageImage::cutRows(grey, kMinStripHeight * scale);
    if (cuts.isEmpty())
        return readStrip(languages, grey, scale, 0);
    // Strips cut along bands without ink, so that the page's lines are whole
    // in one or another, read by two threads with an engine each. More
    // strips than threads: a thread takes the next strip when it is free,
    // and the first strips' unsure lines are known early.
    const QList<int> edges = QList<int>{0} + cuts + QList<int>{grey.height()};
    const size_t count = size_t(edges.size() - 1);
    // Each thread fills its own elements.
    std::vector<std::optional<QList<RecognizedLine>>> strips(count);
    std::atomic<size_t> next = 0;
    const auto readStrips = [&](int instance) {
        for (size_t i = next++; i < count; i = next++) {
            const int top = edges.at(qsizetype(i));
            const QImage strip(grey.constScanLine(top), grey.width(), edges.at(qsizetype(i) + 1) - top,
                               grey.bytesPerLine(), QImage::Format_Grayscale8);
            strips[i] = readStrip(languages, strip, scale, instance);
            if (!strips[i])
                continue;
            for (RecognizedLine& line : *strips[i]) {
                if (!line.box.isEmpty())
                    line.box.translate(0, top);
            }
            if (work.read)
                work.read(*strips[i]);
            if (work.between)
                work.between(instance, next >= count);
        }
    };
    std::thread helper([&] {
        omp_set_max_active_levels(0);
        readStrips(1);
    });
    readStrips(0);
    helper.join();
    std::optional<QList<RecognizedLine>> page;
    for (std::optional<QList<RecognizedLine>>& strip : strips) {
        if (!strip)
            continue;
        if (!page)
            page.emplace();
        page->append(std::move(*strip));
    }
    return page;
}

std::optional<RecognizedLine> TesseractLineReader::readLine(const QStringList& languages, const QImage& lineImage,
                                                            int scale, const QRect& box, int instance) const
{
    if (lineImage.width() < 3 || lineImage.height() < 3)
        return std::nullopt;
    const TesseractEngines::Lease lease = m_engines.lease(TesseractLanguages::setName(languages), instance);
    tesseract::TessBaseAPI* api = lease.api();
    if (!api)
        return std::nullopt;
    api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    setImage(*api, lineImage, scale);
    if (api->Recognize(nullptr) != 0)
        return std::nullopt;
    std::unique_ptr<char[]> text(api->GetUTF8Text());
    if (!text)
        return std::nullopt;
    RecognizedLine line;
    line.text = withoutLineBreaks(QString::fromUtf8(text.get())).trimmed();
    line.confidence = float(api->MeanTextConf());
    line.box = box;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it && !it->Empty(tesseract::RIL_WORD)) {
        do {
            noteWord(*it, line);
        } while (it->Next(tesseract::RIL_WORD));
    }
    return line;
}

} // namespace kestrum
