// Reads JSON lines {"text": "..."} on stdin and writes one JSON line per input
// with the detected tag language and the proposed tags, each in canonical
// form and as shown in the display language:
//   {"language":"en","tags":[{"canonical":"garden","display":"garden"}]}
// Usage: bench_kestrum_analyze [--display-language ru|en|de|fr|es|it] < lines.jsonl
// A line that is not a JSON object with a string "text" gets {"error": ...}.

#include "core/tags/PosTaggerChain.h"
#include "core/tags/SmartTagEngine.h"
#include "core/tags/TagText.h"
#include "platform/apertium/ApertiumPosTagger.h"
#include "platform/cld2/Cld2LanguageRecognizer.h"
#include "platform/hunspell/HunspellPosTagger.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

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

QString displayForm(const QString& canonical, const QString& displayLanguage, const SmartTagEngine& engine)
{
    if (engine.detectLanguage(canonical) == displayLanguage)
        return canonical;
    return SmartTagEngine::dictionaryTranslation(canonical, displayLanguage).value_or(canonical);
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

    auto apertium = std::make_shared<ApertiumPosTagger>();
    auto hunspell = std::make_shared<HunspellPosTagger>();
    auto chain = std::make_shared<PosTaggerChain>();
    for (const char* language : {"en", "es", "fr", "it"})
        chain->setTaggers(QLatin1String(language), {apertium});
    chain->setTaggers(QStringLiteral("ru"), {apertium, hunspell});
    chain->setTaggers(QStringLiteral("de"), {hunspell});
    SmartTagEngine engine({std::make_shared<Cld2LanguageRecognizer>(), chain, nullptr});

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
            const QString canonical = TagText::lowered(TagText::trimmed(tag));
            tags.append(QJsonObject{{QStringLiteral("canonical"), canonical},
                                    {QStringLiteral("display"), displayForm(canonical, displayLanguage, engine)}});
        }
        writeLine(QJsonObject{{QStringLiteral("language"), text.isEmpty() ? QString() : engine.detectLanguage(text)},
                              {QStringLiteral("tags"), tags}});
    }
    return 0;
}
