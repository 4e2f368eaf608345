#include "ScreenshotInfoPanel.h"

#include "PromptBodyView.h"
#include "SourceIconResolver.h"
#include "core/editor/ScreenshotDetailModel.h"
#include "core/l10n/CategoryIconManager.h"
#include "core/l10n/KestrumTheme.h"
#include "core/l10n/L10n.h"
#include "core/markdown/TextStyle.h"
#include "ui/library/SymbolView.h"
#include "ui/theme/FlowLayout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace kestrum {

namespace {

QLabel* plain(const QString& text, const QFont& font, const QColor& color, bool wrap = true)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QColor faded(const QColor& c, qreal alpha)
{
    QColor r = c;
    r.setAlphaF(alpha);
    return r;
}

QFrame* tinted(const QColor& fill)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("tinted"));
    box->setStyleSheet(QStringLiteral("#tinted { background: %1; border-radius: 8px; }").arg(fill.name(QColor::HexArgb)));
    return box;
}

} // namespace

ScreenshotInfoPanel::ScreenshotInfoPanel(const std::optional<ScreenshotAnnotation>& annotation,
                                         const QString& sourceApp, const std::optional<QString>& sourceIdentifier,
                                         AppLanguage language, QWidget* parent)
    : QWidget(parent), m_language(language)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (annotation) {
        addAnnotation(*annotation, sourceApp, sourceIdentifier);
    } else {
        QLabel* none = plain(L10n::text(QStringLiteral("annNoAnnotation"), language), textStyleFont(TextStyle::caption),
                             faded(KestrumTheme::primary(palette()), 0.55));
        none->setObjectName(QStringLiteral("annNoAnnotation"));
        column->addWidget(none);
    }
}

void ScreenshotInfoPanel::addAnnotation(const ScreenshotAnnotation& a, const QString& sourceApp,
                                        const std::optional<QString>& sourceIdentifier)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    const QColor primary = KestrumTheme::primary(palette());
    const QColor accent = KestrumTheme::accent();

    QFont sectionFont = textStyleFont(TextStyle::caption2, QFont::DemiBold);
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    column->addWidget(plain(L10n::text(QStringLiteral("annotationSectionTitle"), m_language).toUpper(), sectionFont,
                            accent));

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QFont hash = systemFont(20, QFont::Black);
    titleRow->addWidget(plain(QStringLiteral("#"), hash, accent, false));
    QLabel* title = plain(a.text(a.titles, m_language), systemFont(15, QFont::Bold), primary);
    title->setObjectName(QStringLiteral("annotationTitle"));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* summary = new PromptBodyView;
    summary->setObjectName(QStringLiteral("annotationSummary"));
    QPalette sp = summary->palette();
    sp.setColor(QPalette::Text, faded(primary, 0.7));
    summary->setPalette(sp);
    summary->fitHeightToText(20, 400);
    summary->showText(a.text(a.summaries, m_language), false, 12.5);
    column->addWidget(summary);

    if (ScreenshotDetailModel::showsSceneBlock(a))
        column->addWidget(sceneBlock(*a.scene));
    if (ScreenshotDetailModel::showsRecognizedText(a))
        column->addWidget(recognizedTextBlock(*a.ocrText));

    if (!a.keywords.isEmpty()) {
        auto* keywords = new QWidget;
        keywords->setObjectName(QStringLiteral("keywords"));
        auto* flow = new FlowLayout(keywords, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& keyword : a.keywords) {
            QLabel* chip = plain(keyword, textStyleFont(TextStyle::caption2, QFont::Medium), primary, false);
            chip->setContentsMargins(8, 3, 8, 3);
            chip->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                    .arg(faded(accent, 0.1).name(QColor::HexArgb)));
            flow->addWidget(chip);
        }
        column->addWidget(keywords);
    }

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("color: rgba(0,0,0,30);"));
    column->addWidget(line);

    auto* facts = new QHBoxLayout;
    facts->setSpacing(16);
    const QLocale locale(m_language == AppLanguage::ru ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
    facts->addWidget(fact(QStringLiteral("calendar"), QStringLiteral("annotationDate"),
                          locale.toString(a.createdAt.toLocalTime(), QLocale::ShortFormat), {}));
    facts->addWidget(fact(QStringLiteral("app.badge"), QStringLiteral("annotationSource"),
                          ScreenshotDetailModel::sourceName(sourceApp, m_language),
                          SourceIconResolver::resolve(sourceApp, sourceIdentifier, 14)));
    facts->addWidget(fact(CategoryIconManager::shared().autoSymbol(a.categoryKey), QStringLiteral("annotationCategory"),
                          L10n::category(a.categoryKey, m_language), {}));
    column->addLayout(facts);
}

QWidget* ScreenshotInfoPanel::sceneBlock(const ScreenshotSceneInfo& scene)
{
    const QColor accent = KestrumTheme::accent();
    const QColor primary = KestrumTheme::primary(palette());
    QFrame* box = tinted(faded(accent, 0.06));
    box->setObjectName(QStringLiteral("sceneBlock"));
    box->setStyleSheet(QStringLiteral("#sceneBlock { background: %1; border-radius: 8px; }")
                           .arg(faded(accent, 0.06).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(new SymbolView(ScreenshotDetailModel::sceneSymbol(scene.kind), 10, accent));
    QFont headingFont = textStyleFont(TextStyle::caption2, QFont::DemiBold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel* headingLabel = plain(ScreenshotDetailModel::sceneHeading(scene.kind, scene.count, m_language), headingFont,
                                 accent, false);
    headingLabel->setObjectName(QStringLiteral("sceneHeading"));
    heading->addWidget(headingLabel, 1);
    column->addLayout(heading);
    for (const ScreenshotDetailModel::Row& r : ScreenshotDetailModel::sceneRows(scene, m_language)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(plain(r.title, textStyleFont(TextStyle::caption2), faded(primary, 0.35), false), 0, Qt::AlignTop);
        row->addWidget(plain(r.value, textStyleFont(TextStyle::caption, QFont::Medium), primary), 1);
        column->addLayout(row);
    }
    return box;
}

QWidget* ScreenshotInfoPanel::recognizedTextBlock(const QString& text)
{
    const QColor primary = KestrumTheme::primary(palette());
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("recognizedText"));
    box->setStyleSheet(QStringLiteral("#recognizedText { background: %1; border-radius: 8px; }")
                           .arg(faded(primary, 0.05).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    QFont heading = textStyleFont(TextStyle::caption2, QFont::DemiBold);
    heading.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    column->addWidget(plain(L10n::text(QStringLiteral("annSectionRecognizedText"), m_language).toUpper(), heading,
                            KestrumTheme::accent()));
    column->addWidget(plain(text, monospacedSystemFont(11), faded(primary, 0.7)));
    return box;
}

QWidget* ScreenshotInfoPanel::fact(const QString& symbol, const QString& titleKey, const QString& value,
                                   const QPixmap& icon)
{
    const QColor tertiary = faded(KestrumTheme::primary(palette()), 0.35);
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    if (!icon.isNull()) {
        auto* image = new QLabel;
        image->setPixmap(icon);
        image->setFixedSize(14, 14);
        image->setScaledContents(true);
        top->addWidget(image);
    } else {
        top->addWidget(new SymbolView(symbol, 9, tertiary));
    }
    top->addWidget(plain(L10n::text(titleKey, m_language), textStyleFont(TextStyle::caption2), tertiary, false));
    top->addStretch(1);
    column->addLayout(top);
    QLabel* valueLabel = plain(value, textStyleFont(TextStyle::caption, QFont::Medium), KestrumTheme::primary(palette()), false);
    valueLabel->setObjectName(titleKey);
    column->addWidget(valueLabel);
    return holder;
}

} // namespace kestrum
