/*
 * Builds the about panel once, in the constructor, from nested layouts: logo and titles on top,
 * then a divider, then the version with its badge and the link buttons. Labels whose text depends
 * on the language are created empty and filled by retranslate(), which runs at the end of
 * construction and again when UserDefaults reports a change of "appLanguage". The default link
 * addresses are macros set at build time, which configuredLinks() turns into QUrls.
 */
#include "AboutView.h"

#include "core/glyphs/LinkGlyphs.h"
#include "core/l10n/L10n.h"
#include "core/settings/UserDefaults.h"
#include "ui/about/SocialIconButton.h"
#include "ui/library/CardPalette.h"
#include "ui/settings/UiText.h"
#include "ui/theme/KestrumLogo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#ifndef KESTRUM_WEBSITE_URL
// The guard lets a definition given by the build take precedence; the same holds for the next two.
#define KESTRUM_WEBSITE_URL ""
#endif
#ifndef KESTRUM_MESSENGER_URL
#define KESTRUM_MESSENGER_URL ""
#endif
#ifndef KESTRUM_SOCIAL_URL
#define KESTRUM_SOCIAL_URL ""
#endif

namespace kestrum {

namespace {

// "BETA" on a capsule in the secondary colour.
class BetaBadge : public QLabel {
public:
    // The margins are the padding between text and capsule edge, and the label counts them in its
    // size hint. White replaces the text colour in the badge's own palette only.
    explicit BetaBadge(QWidget* parent)
        : QLabel(QStringLiteral("BETA"), parent)
    {
        setTextFormat(Qt::PlainText);
        setFont(UiText::font(11, QFont::Bold));
        setContentsMargins(10, 4, 10, 4);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before QLabel::paintEvent() opens its own: a
            // widget can have only one active painter. The capsule comes first so that the text
            // lies on top.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // Taken from the parent because the badge's own palette has white as its text colour.
            // It is read at each paint, so it follows palette changes, and the badge must have a
            // parent.
            p.setBrush(CardPalette::secondary(parentWidget()->palette()));
            const QRectF r = QRectF(rect());
            // A radius of half the height makes the ends half circles: 10 for a badge 20 high.
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        QLabel::paintEvent(event);
    }
};

QUrl configured(const char* address)
{
    const QString text = QString::fromUtf8(address).trimmed();
    // Strict mode makes a malformed address an invalid QUrl instead of trying to repair it.
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

} // namespace

AboutView::Links AboutView::configuredLinks()
{
    return Links{configured(KESTRUM_MESSENGER_URL), configured(KESTRUM_SOCIAL_URL), configured(KESTRUM_WEBSITE_URL)};
}

QString AboutView::appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

QString AboutView::linkLabel(const QUrl& url)
{
    if (url.isEmpty())
        return QString();
    // A mailto address, for instance, has no host and is shown whole.
    return url.host().isEmpty() ? url.toString() : url.host();
}

AboutView::AboutView(const Links& links, QWidget* parent)
    : QWidget(parent)
{
    // With margins of 28 on each side, the content has 404 by 94 pixels.
    setFixedSize(460, 150);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 28, 28, 28);
    root->setSpacing(16);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* logo = new KestrumLogo(true, this);
    logo->setFixedSize(40, 40);
    top->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(UiText::label(QStringLiteral("Kestrum Pro"), 15, QFont::Bold, 1.0, this));
    m_subtitle = UiText::label(QString(), 11, QFont::Normal, CardPalette::secondaryOpacity, this);
    titles->addWidget(m_subtitle);
    top->addLayout(titles);
    top->addStretch(1);
    root->addLayout(top);
    root->addWidget(UiText::divider(Qt::Horizontal, 0.15, this));

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_versionLabel = UiText::label(QString(), 11, QFont::Normal, CardPalette::secondaryOpacity, this);
    bottom->addWidget(m_versionLabel);
    // The version does not depend on the language, so it is set here once and retranslate() leaves
    // it alone.
    m_version = UiText::label(appVersion(), 11, QFont::DemiBold, 1.0, this);
    bottom->addWidget(m_version);
    bottom->addWidget(new BetaBadge(this));
    bottom->addStretch(1);
    auto* icons = new QHBoxLayout;
    icons->setSpacing(12);
    // `data` is a reference, so the table does not copy the glyph strings; it is needed only while
    // the buttons are made.
    struct LinkSpec {
        const QString& data;
        bool evenOdd;
        double optical;
        QUrl url;
        QString label;
    };
    // The channels' own names are not translated.
    const LinkSpec specs[] = {
        {LinkGlyphs::message(), true, 1.0, links.messenger, QStringLiteral("Telegram")},
        {LinkGlyphs::cross(), false, 0.88, links.social, QStringLiteral("X")},
        {LinkGlyphs::globe(), false, 1.0, links.website, linkLabel(links.website)},
    };
    // The table's order is also that of linkButtons(): messenger, social, website.
    for (const LinkSpec& spec : specs) {
        auto* button = new SocialIconButton(BrandGlyph{spec.data, spec.optical}, spec.evenOdd, spec.url,
            spec.label, this);
        m_links.append(button);
        icons->addWidget(button);
    }
    bottom->addLayout(icons);
    root->addLayout(bottom);

    // Both language-dependent labels must exist by now, as retranslate() uses them without a
    // check.
    retranslate();
    // Passing `this` as context ends the connection with the view, so the lambda cannot run on a
    // destroyed one. Changes of other settings are ignored.
    connect(&UserDefaults::shared(), &UserDefaults::changed, this, [this](const QStringList& keys) {
        if (keys.contains(QStringLiteral("appLanguage")))
            retranslate();
    });
}

void AboutView::retranslate()
{
    const AppLanguage language = currentAppLanguage();
    m_subtitle->setText(L10n::text(QStringLiteral("appSubtitle"), language));
    m_versionLabel->setText(L10n::text(QStringLiteral("versionLabel"), language));
}

} // namespace kestrum
