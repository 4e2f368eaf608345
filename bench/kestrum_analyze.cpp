// Reads JSON lines {"text": "..."} on stdin and writes one JSON line per input
// with the detected tag language, the title, the category and the proposed
// tags, each in canonical form and as shown in the display language:
//   {"language":"en","title":"...","category":"food",
//    "tags":[{"canonical":"garden","display":"garden"}]}
// The category is inferred as the application does (keywords with compound
// parts, then the lexical sentence embedder); "categoryStep" says which step
// gave it: "keywords", "meaning" or "fallback". --keywords-only leaves the
// embedder out.
// Usage: bench_kestrum_analyze [--display-language ru|en|de|fr|es|it] [--keywords-only] < lines.jsonl
// A line that is not a JSON object with a string "text" gets {"error": ...}.

#include "app/ApplicationTagBackends.h"
#include "core/language/AILanguageSupportService.h"
#include "core/language/NLPService.h"
#include "core/language/VectorCategorizationService.h"
#include "core/settings/UserDefaults.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagDisplayNames.h"
#include "core/text/TextFolding.h"
#include "platform/NoSentenceEmbedder.h"
#include "platform/hunspell/HunspellCompoundWords.h"
#include "platform/lexical/LexicalSentenceEmbedder.h"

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
    bool keywordsOnly = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keywords-only")) {
            keywordsOnly = true;
        } else if (args[i] == QLatin1String("--display-language") && i + 1 < args.size()
            && SmartTagEngine::supportedLanguages().contains(args[i + 1])) {
            displayLanguage = args[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--display-language ru|en|de|fr|es|it] [--keywords-only] < lines.jsonl\n", argv[0]);
            return 2;
        }
    }

    SmartTagEngine engine({applicationLanguageRecognizer(), applicationPosTagger(), nullptr});

    // The language-support probe keeps its answer in user defaults: keep
    // them away from the user's own settings.
    QTemporaryDir scratch;
    UserDefaults defaults(scratch.filePath(QStringLiteral("analyze.conf")));
    NoSentenceEmbedder noEmbedder;
    lexical::LexicalSentenceEmbedder lexicalEmbedder{lexical::LexicalEmbedderOptions{}};
    const SentenceEmbedder& embedder =
        keywordsOnly ? static_cast<const SentenceEmbedder&>(noEmbedder) : lexicalEmbedder;
    // As a settled installation has them: every language's lexicon made
    // (the first run builds them, which takes minutes).
    if (!keywordsOnly) {
        for (const QString& language : AILanguageSupportService::allLanguages()) {
            if (lexicalEmbedder.hasLanguage(language))
                lexicalEmbedder.prepare(language);
        }
    }
    AILanguageSupportService languages(embedder, defaults);
    HunspellCompoundWords compounds;
    VectorCategorizationService categories(languages, embedder, &compounds);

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
        const QString folded = TextFolding::fold(text);
        QString step = QStringLiteral("keywords");
        std::optional<QString> category = categories.bestKeywordCategory(folded);
        if (!category) {
            step = QStringLiteral("meaning");
            category = categories.bestSemanticCategory(folded);
        }
        if (!category)
            step = QStringLiteral("fallback");
        writeLine(QJsonObject{{QStringLiteral("language"), text.isEmpty() ? QString() : engine.detectLanguage(text)},
                              {QStringLiteral("title"), NLPService::generateTitle(text)},
                              {QStringLiteral("category"), categories.categorize(text)},
                              {QStringLiteral("categoryStep"), step},
                              {QStringLiteral("tags"), tags}});
    }
    return 0;
}
