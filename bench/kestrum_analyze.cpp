// Reads JSON lines {"text": "..."} on stdin and writes one JSON line per input
// with the detected tag language, the title, the category and the proposed
// tags, each in canonical form and as shown in the display language:
//   {"language":"en","title":"...","category":"food",
//    "tags":[{"canonical":"garden","display":"garden"}]}
// The category comes from keywords only unless a sentence embedder is wired.
// Usage: bench_kestrum_analyze [--display-language ru|en|de|fr|es|it] < lines.jsonl
// A line that is not a JSON object with a string "text" gets {"error": ...}.

#include "app/ApplicationTagBackends.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/NLPService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagDisplayNames.h"
#include "platform/NoSentenceEmbedder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>

using namespace kestrum;

namespace {

void writeLine(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString displayLanguage = QStringLiteral("en");
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--display-language") && i + 1 < args.size()
            && SmartTagEngine::supportedLanguages().contains(args[i + 1])) {
            displayLanguage = args[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--display-language ru|en|de|fr|es|it] < lines.jsonl\n", argv[0]);
            return 2;
        }
    }

    SmartTagEngine engine({applicationLanguageRecognizer(), applicationPosTagger(), nullptr});

    // The language-support probe keeps its answer in user defaults: keep
    // them away from the user's own settings.
    QTemporaryDir scratch;
    UserDefaults defaults(scratch.filePath(QStringLiteral("analyze.conf")));
    NoSentenceEmbedder embedder;
    AILanguageSupportService languages(embedder, defaults);
    VectorCategorizationService categories(languages, embedder);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(u"text").isString()) {
            writeLine(QJsonObject{{QStringLiteral("error"), QStringLiteral("expected a JSON object with a string \"text\"")}});
            continue;
        }
        const QString text = doc.object().value(u"text").toString();
        QJsonArray tags;
        for (const QString& tag : engine.analyzeTags(text, std::nullopt)) {
            const TagEntity record = engine.createTagEntity(tag);
            tags.append(QJsonObject{{QStringLiteral("canonical"), record.canonical},
                                    {QStringLiteral("display"), TagDisplayNames::localized(record, displayLanguage)}});
        }
        writeLine(QJsonObject{{QStringLiteral("language"), text.isEmpty() ? QString() : engine.detectLanguage(text)},
                              {QStringLiteral("title"), NLPService::generateTitle(text)},
                              {QStringLiteral("category"), categories.categorize(text)},
                              {QStringLiteral("tags"), tags}});
    }
    return 0;
}
