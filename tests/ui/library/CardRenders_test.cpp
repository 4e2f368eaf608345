// Renders every card layout, light and dark, as PNG sheets for people to
// look at (docs/images/library when KESTRUM_REVIEW_IMAGES_DIR is set).
#include "LibraryFixtures.h"
#include "core/l10n/CategoryColorManager.h"
#include "core/l10n/TagColorManager.h"
#include "support/BackgroundWork.h"
#include "ui/library/CardPreviewArea.h"
#include "ui/library/ElidedLabel.h"
#include "ui/library/PromptCardView.h"

#include <QDir>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

using namespace kestrum;
using namespace kestrum::test;

namespace {

const QString longText = QStringLiteral(
    "## Code review checklist\n"
    "Review the **pull request** for *naming*, error handling and `async` misuse. "
    "Flag ~~dead code~~ and anything that needs a test. Point to the exact line, suggest a fix, "
    "and keep the tone friendly: the author should come away knowing what to change and why. "
    "Summarise the three most important findings at the end.\n"
    "- Are all inputs validated?\n- Is every resource released?");
const QString shortText = QStringLiteral("Translate the selected paragraph into **plain English**, keeping the tone.");

struct Sample {
    Sample(const QString& l, const PromptCardData& d) : label(l), data(d) {}
    QString label;
    PromptCardData data;
    std::optional<QString> activeTag;
    bool blockLoad = false; // stays in its loading state
};

// What one rendered card showed, kept for the checks after a sheet is drawn.
struct Rendered {
    QString label;
    QSize size;
    QColor surface; // a point on the surface, left of the content
    QString dateText;
    QString dateShown;
    bool textOnly = false;
};

class CardRenders : public testing::Test {
protected:
    void SetUp() override
    {
        CategoryColorManager::setColor(QStringLiteral("7C3AED"), QStringLiteral("writing"));
        TagColorManager::setColor(QStringLiteral("16A34A"), QStringLiteral("python"));
    }
    void TearDown() override
    {
        test::waitForBackgroundWork(10000);
        CategoryColorManager::setColor(QString(), QStringLiteral("writing"));
        TagColorManager::setColor(QString(), QStringLiteral("python"));
    }

    std::vector<Sample> samples()
    {
        std::vector<Sample> list;
        Sample text{"text", files.prompt(PromptCaptureType::text, longText)};
        text.data.tags = {"python", "review", "testing", "ci"};
        text.data.rating = 3;
        text.data.sourceApp = "Visual Studio Code";
        list.push_back(text);

        Sample shortOne{"short text, favourite, archived", files.prompt(PromptCaptureType::text, shortText)};
        shortOne.data.category = "writing";
        shortOne.data.tags = {"translation"};
        shortOne.data.isFavorite = true;
        shortOne.data.isArchived = true;
        shortOne.data.rating = 5;
        shortOne.activeTag = QStringLiteral("translation");
        list.push_back(shortOne);

        Sample photo{"text with photo", files.prompt(PromptCaptureType::textWithScreenshot, longText,
                                                     samplePicture(1200, 800, 1))};
        photo.data.category = "design";
        photo.data.tags = {"ui", "layout", "figma"};
        photo.data.rating = 2;
        list.push_back(photo);

        Sample shot{"screenshot", files.prompt(PromptCaptureType::screenshot, QString(), samplePicture(1600, 900, 3))};
        shot.data.category = "image_video";
        shot.data.sourceApp = "Firefox";
        shot.data.rating = 4;
        list.push_back(shot);

        Sample missing{"text file missing", files.prompt(PromptCaptureType::text, QString())};
        missing.data.category = "general";
        missing.data.textFilePath = files.files().textFilePath(QUuid::createUuid());
        list.push_back(missing);

        Sample loading{"loading", files.prompt(PromptCaptureType::textWithScreenshot, shortText, samplePicture(400, 300, 2))};
        loading.data.tags = {"draft"};
        loading.blockLoad = true;
        list.push_back(loading);
        return list;
    }

    QImage renderCard(const Sample& sample, PromptDisplayMode mode, const QPalette& palette, int width)
    {
        auto card = std::make_unique<PromptCardView>(sample.data, AppLanguage::en, mode, PromptCardActions{},
                                                     sample.activeTag);
        card->setPalette(palette);
        FileStorageManager* store = &files.files();
        // A blocked load ends only once the card is drawn: it shows its loading state.
        const auto loadGate = std::make_shared<QSemaphore>();
        if (sample.blockLoad)
            card->setContentLoader([loadGate](const auto&, const auto&) {
                loadGate->acquire();
                return PromptCardContent();
            });
        else
            card->setContentLoader(
                [store](const auto& text, const auto& image) { return PromptCardContent::load(*store, text, image); });
        QSignalSpy loaded(card.get(), &PromptCardView::contentLoaded);
        card->resize(width, 200);
        card->show();
        if (!sample.blockLoad) {
            EXPECT_TRUE(loaded.wait(5000)) << sample.label.toStdString();
        }
        card->resize(width, card->heightForWidth(width) > 0 ? card->heightForWidth(width) : card->sizeHint().height());
        QCoreApplication::processEvents();
        EXPECT_GE(card->height(), card->minimumSizeHint().height()) << sample.label.toStdString();
        QImage image = renderOn(*card, palette);
        loadGate->release();
        const QMargins shadow = PromptCardView::shadowMargins();
        Rendered r{sample.label, card->size(),
                   image.pixelColor(shadow.left() + 3, shadow.top() + (image.height() - shadow.top() - shadow.bottom()) / 2),
                   QString(), QString()};
        if (ElidedLabel* date = card->parts().date) {
            r.dateText = date->text();
            r.dateShown = date->shownText();
        }
        r.textOnly = sample.data.captureType == PromptCaptureType::text;
        rendered.push_back(r);
        return image;
    }

    QImage sheet(PromptDisplayMode mode, const QPalette& palette, int width = 420)
    {
        const int gap = 16;
        std::vector<QImage> cards;
        std::vector<QString> labels;
        for (const Sample& sample : samples()) {
            cards.push_back(renderCard(sample, mode, palette, width));
            labels.push_back(sample.label);
        }
        // Two columns.
        const int labelHeight = 18;
        int heights[2] = {gap, gap};
        std::vector<QPoint> at;
        for (const QImage& card : cards) {
            const int column = heights[0] <= heights[1] ? 0 : 1;
            at.emplace_back(gap + column * (width + gap), heights[column] + labelHeight);
            heights[column] += labelHeight + card.height() + gap;
        }
        QImage image(gap + 2 * (width + gap), qMax(heights[0], heights[1]), QImage::Format_RGB32);
        image.fill(palette.color(QPalette::Window));
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.setPen(palette.color(QPalette::WindowText));
        for (size_t i = 0; i < cards.size(); ++i) {
            painter.drawText(at[i] + QPoint(8, -5), labels[i]);
            painter.drawImage(at[i], cards[i]);
        }
        painter.end();
        return image;
    }

    const Rendered* find(const QString& label) const
    {
        for (const Rendered& r : rendered)
            if (r.label == label)
                return &r;
        return nullptr;
    }

    LibraryFiles files;
    std::vector<Rendered> rendered;
};

TEST_F(CardRenders, CompactAndComfortableInLightAndDark)
{
    const QDir out(reviewImagesFolder());
    const struct {
        const char* name;
        PromptDisplayMode mode;
        QPalette palette;
    } sheets[] = {
        {"cards-compact-light.png", PromptDisplayMode::compact, lightPalette()},
        {"cards-compact-dark.png", PromptDisplayMode::compact, darkPalette()},
        {"cards-comfortable-light.png", PromptDisplayMode::comfortable, lightPalette()},
        {"cards-comfortable-dark.png", PromptDisplayMode::comfortable, darkPalette()},
    };
    std::map<PromptDisplayMode, int> textCardHeight;
    for (const auto& s : sheets) {
        rendered.clear();
        const QImage image = sheet(s.mode, s.palette);
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(out.filePath(QString::fromLatin1(s.name)))) << s.name;

        const bool dark = s.palette.color(QPalette::Window).lightness() < 128;
        ASSERT_EQ(rendered.size(), samples().size()) << s.name;
        for (const Rendered& r : rendered) {
            const std::string what = std::string(s.name) + ": " + r.label.toStdString();
            // A card wider than asked means its content did not fit the column.
            EXPECT_EQ(r.size.width(), 420) << what;
            // (pictures reach the surface's edges, so only text cards are sampled)
            if (r.textOnly && dark) {
                EXPECT_LT(r.surface.lightness(), 80) << what << " " << r.surface.name().toStdString();
            } else if (r.textOnly) {
                EXPECT_GT(r.surface.lightness(), 240) << what << " " << r.surface.name().toStdString();
            }
            EXPECT_EQ(r.dateShown, r.dateText) << what;
        }
        const Rendered* text = find(QStringLiteral("text"));
        ASSERT_TRUE(text);
        if (textCardHeight.count(s.mode)) {
            EXPECT_EQ(textCardHeight[s.mode], text->size.height()) << s.name; // the theme changes no size
        }
        textCardHeight[s.mode] = text->size.height();
    }
    // The comfortable density shows more of the same prompt.
    EXPECT_GT(textCardHeight[PromptDisplayMode::comfortable], textCardHeight[PromptDisplayMode::compact]);
}

// The narrowest cards a library window makes (two columns at its minimum width).
TEST_F(CardRenders, NarrowCards)
{
    const QDir out(reviewImagesFolder());
    const struct {
        const char* name;
        PromptDisplayMode mode;
    } sheets[] = {
        {"cards-compact-narrow.png", PromptDisplayMode::compact},
        {"cards-comfortable-narrow.png", PromptDisplayMode::comfortable},
    };
    for (const auto& s : sheets) {
        rendered.clear();
        const QImage image = sheet(s.mode, lightPalette(), 300);
        ASSERT_FALSE(image.isNull());
        ASSERT_TRUE(image.save(out.filePath(QString::fromLatin1(s.name)))) << s.name;
        ASSERT_EQ(rendered.size(), samples().size()) << s.name;
        for (const Rendered& r : rendered) {
            // Wider than asked: the card's minimum does not fit the narrowest column.
            EXPECT_EQ(r.size.width(), 300) << s.name << ": " << r.label.toStdString();
            if (r.textOnly) {
                EXPECT_GT(r.surface.lightness(), 240) << s.name << ": " << r.label.toStdString();
            }
        }
    }
}

} // namespace
