// Renders the quick-look detail of each capture type and the editor sheet in
// its three modes, in English and Russian, as PNGs for people to look at
// (docs/images/editor when KESTRUM_REVIEW_IMAGES_DIR is set), and checks what
// the pictures must show.
#include "EditorUiFixture.h"

#include "core/l10n/L10n.h"
#include "support/ReviewImages.h"
#include "ui/editor/PhotoPanel.h"
#include "ui/editor/PromptEditorSheet.h"
#include "ui/editor/QuickLookView.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace kestrum::test {
namespace {

// One sample holds a heading, both bullet markers, a quote, a rule, inline styles and a raw tag,
// so each picture exercises all of them. The sheet test also compares the draft with this text, so
// it has to survive the mode changes unaltered.
const QByteArray promptText(
    "## Code review checklist\n"
    "Review the **pull request** for *naming*, error handling and `async` misuse.\n"
    "- Are all inputs validated?\n"
    "* Is every resource released?\n"
    "> Keep the tone friendly.\n"
    "---\n"
    "Flag ~~dead code~~ and <b>anything</b> that needs a test.");

// The helpers build on each other: detail() hands out a view that has finished loading, render()
// shows and saves it, and shows() then searches the returned image.
class EditorRenders : public EditorUiFixture {
protected:
    QImage render(QWidget& widget, const QString& name)
    {
        // The widget is shown and its pending events handled before the grab, so that layout and
        // queued updates are in the picture. Positions of child widgets should be read after this
        // call for the same reason.
        widget.show();
        QCoreApplication::processEvents();
        QImage image = widget.grab().toImage();
        // A failed save is a non-fatal failure: the image is still returned, and the caller's
        // checks on it go on.
        EXPECT_TRUE(
            image.save(QDir(kestrum::test::reviewImagesFolder(QStringLiteral("editor"))).filePath(name + ".png")));
        return image;
    }

    std::unique_ptr<QuickLookView> detail(const QUuid& id)
    {
        // Loading ends some time after construction, so the event loop runs until the view reports
        // it. A grab made earlier could show the state before the text or picture arrived.
        auto view = std::make_unique<QuickLookView>(id, services());
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->hasLoaded(); }));
        view->resize(1000, 660);
        return view;
    }

    ScreenshotAnnotation annotation()
    {
        ScreenshotAnnotation a;
        // Both languages are filled in, so the same annotation serves the English and the Russian
        // test; the expected title differs by the language setting alone.
        a.titles = {{"en", "Build failure in CI"}, {"ru", "Сбой сборки в CI"}};
        a.summaries = {{"en", "A terminal shows a **failed** build with a linker error."},
                       {"ru", "Терминал показывает **неудачную** сборку с ошибкой компоновщика."}};
        a.sourceLanguage = "en";
        a.categoryKey = "code";
        a.keywords = {"build", "linker", "ci", "terminal"};
        a.sourceApp = "Terminal";
        // A fixed UTC time keeps the stored moment the same from one run to the next.
        a.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
        a.ocrText = "ld: undefined reference to `main'\ncollect2: error: ld returned 1 exit status";
        ScreenshotSceneInfo scene;
        scene.kind = ScreenshotSceneKind::code;
        scene.title = "main.cpp";
        a.scene = scene;
        return a;
    }

    // Whether the picture holds a pixel near `color` inside `area`.
    static bool shows(const QImage& image, const QRect& area, const QColor& color)
    {
        // Sampling every third pixel in both directions hits any solid patch of at least 3 by 3
        // pixels, while a smaller one may slip through. The area has to lie inside the image.
        for (int y = area.top(); y <= area.bottom(); y += 3)
            for (int x = area.left(); x <= area.right(); x += 3) {
                const QColor c = image.pixelColor(x, y);
                // JPEG storage and scaling shift colours a little, hence the margin for each
                // channel. Looking for (200, 30, 30), a pixel of (170, 50, 50) matches with
                // differences of 30, 20 and 20; (160, 30, 30) does not, as a difference of exactly
                // 40 is already too much.
                if (qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40
                    && qAbs(c.blue() - color.blue()) < 40)
                    return true;
            }
        return false;
    }
};

TEST_F(EditorRenders, DetailOfEachCaptureType)
{
    const PromptItem text = store(PromptCaptureType::text, promptText, {"review", "code", "checklist"});
    auto textView = detail(text.id);
    const QImage textImage = render(*textView, "detail-text");
    // The grab is in device pixels and the resize in logical ones. At a ratio of 2 the expected
    // image is 2000 by 1320.
    EXPECT_EQ(textImage.size(), QSize(1000, 660) * textImage.devicePixelRatio());

    const PromptItem photo = store(PromptCaptureType::textWithScreenshot, promptText, {"review"}, QColor(200, 30, 30));
    auto photoView = detail(photo.id);
    const QImage photoImage = render(*photoView, "detail-photo-text");
    // The panel's origin is mapped into the view's coordinates, since the picture is of the whole
    // view. This comes after render(), when the layout has given the panel its place.
    const QRect panel(photoView->photoPanel()->mapTo(photoView.get(), QPoint(0, 0)), photoView->photoPanel()->size());
    EXPECT_TRUE(shows(photoImage, panel, QColor(200, 30, 30)));
    EXPECT_GT(panel.width(), 400); // the picture takes the room the 370-wide column leaves

    PromptItem shot = store(PromptCaptureType::screenshot, QByteArray(), {}, QColor(30, 30, 200));
    // store() writes no annotation, so it is added with a second write. That has to happen before
    // detail() opens the view, or the first load would find no title to show.
    shot.annotationData = annotation().toJson();
    ASSERT_TRUE(container->mainContext().updatePrompt(shot));
    auto shotView = detail(shot.id);
    const QImage shotImage = render(*shotView, "detail-screenshot");
    const QRect shotPanel(shotView->photoPanel()->mapTo(shotView.get(), QPoint(0, 0)), shotView->photoPanel()->size());
    EXPECT_TRUE(shows(shotImage, shotPanel, QColor(30, 30, 200)));
    auto* title = shotView->findChild<QLabel*>(QStringLiteral("annotationTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Build failure in CI"));
}

TEST_F(EditorRenders, EditorSheetInItsThreeModes)
{
    const PromptItem p = store(PromptCaptureType::text, promptText);
    PromptEditorSheet sheet(true, p, QString::fromUtf8(promptText), services());
    sheet.resize(680, 600);
    const QImage editor = render(sheet, "sheet-editor");
    // The same sheet passes through the modes in turn, so the pictures differ by mode and not by
    // content or size.
    sheet.setPreviewMode(PromptEditorSheet::PreviewMode::rawMarkdown);
    const QImage raw = render(sheet, "sheet-raw");
    sheet.setPreviewMode(PromptEditorSheet::PreviewMode::rendered);
    const QImage rendered = render(sheet, "sheet-rendered");
    EXPECT_NE(editor, raw);
    EXPECT_NE(raw, rendered);
    // Checked after the last switch: going through the previews must leave the Markdown in the
    // draft as it was.
    EXPECT_EQ(sheet.draft(), QString::fromUtf8(promptText));
}

TEST_F(EditorRenders, RussianInterface)
{
    // The language is set before any widget is made. services() hands out this same defaults
    // object, so the detail and the sheet are both built in Russian.
    defaults->setValue(QStringLiteral("appLanguage"), QStringLiteral("ru"));
    PromptItem shot = store(PromptCaptureType::screenshot, QByteArray(), {}, QColor(30, 160, 60));
    shot.annotationData = annotation().toJson();
    ASSERT_TRUE(container->mainContext().updatePrompt(shot));
    auto view = detail(shot.id);
    render(*view, "detail-screenshot-ru");
    auto* title = view->findChild<QLabel*>(QStringLiteral("annotationTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Сбой сборки в CI"));

    const PromptItem p = store(PromptCaptureType::text, promptText);
    PromptEditorSheet sheet(true, p, QString::fromUtf8(promptText), services());
    sheet.resize(680, 600);
    render(sheet, "sheet-editor-ru");
    EXPECT_EQ(sheet.infoLine(), L10n::text(QStringLiteral("editTransferInfo"), AppLanguage::ru));
    // Russian words are longer: no one-line label or button may be cut.
    int checked = 0;
    for (QLabel* label : sheet.findChildren<QLabel*>()) {
        // Hidden, wrapped, empty, multi-line and rich texts are skipped, because the width of the
        // text as a single plain line says nothing about whether they fit. isVisibleTo() asks
        // about visibility relative to the sheet, so it does not depend on the window itself being
        // on screen.
        if (!label->isVisibleTo(&sheet) || label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText
            || label->text().contains(QLatin1Char('\n')) || Qt::mightBeRichText(label->text()))
            continue;
        ++checked;
        // contentsRect() leaves out frame and margins, so the text is measured against the room it
        // really has.
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        EXPECT_LE(needed, label->contentsRect().width()) << label->text().toStdString();
    }
    for (QAbstractButton* button : sheet.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&sheet) || button->text().isEmpty())
            continue;
        ++checked;
        // Here the full button width is the limit, with no allowance for padding, which makes this
        // a looser check than the one for labels.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
            << button->text().toStdString();
    }
    // Without this the loops would pass unnoticed if the filters let no label or button through.
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace kestrum::test
