#pragma once

#include "core/settings/AppLanguage.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QLabel;

namespace kestrum {

class SocialIconButton;

// The about window's content: logo, name, subtitle, version with its badge
// and the three link glyphs. The texts follow "appLanguage".
class AboutView : public QWidget {
    Q_OBJECT
public:
    // The maker's messenger channel, social-network profile and web site.
    struct Links {
        QUrl messenger;
        QUrl social;
        QUrl website;
    };

    // The addresses the build was configured with (empty ones disable their
    // button).
    static Links configuredLinks();

    explicit AboutView(const Links& links = configuredLinks(), QWidget* parent = nullptr);

    QList<SocialIconButton*> linkButtons() const { return m_links; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QLabel* versionValue() const { return m_version; }

    // The running application's version, "1.0" when it has none.
    static QString appVersion();
    // The tooltip of the web site's link: its host name, or the whole
    // address when it has none.
    static QString linkLabel(const QUrl& url);

private:
    void retranslate();

    QLabel* m_subtitle = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_version = nullptr;
    QList<SocialIconButton*> m_links;
};

} // namespace kestrum
