// kestrum-ocr FILE...: reads each image as a screenshot capture does and
// writes one JSON line per image:
//   {"file":"a.png","text":"...","script":"Latin","languages":["en","de"],
//    "persons":0,"ms":412}
// The recognizer, the person detector and the choice of engines are the
// application's own (the vision module, the interface language first).
// Usage: kestrum-ocr [--interface-language ru|en|de|fr|es|it] FILE...
// An image that cannot be read gives {"file": ..., "error": ...}.

#include "app/ApplicationVision.h"
#include "core/capture/VisionImageAnalysisService.h"
#include "core/settings/AppLanguage.h"
#include "platform/vision/VisionModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace kestrum;

namespace {

void writeLine(const QJsonObject& object)
{
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--interface-language ru|en|de|fr|es|it] FILE...\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString interfaceLanguage = currentAppLanguageCode();
    QStringList files;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--interface-language")) {
            if (i + 1 >= args.size() || !appLanguageFromRaw(args[i + 1]))
                return usage(argv[0]);
            interfaceLanguage = args[++i];
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage(argv[0]);
        } else {
            files << args[i];
        }
    }
    if (files.isEmpty())
        return usage(argv[0]);

    // The module built beside this tool; the installed application loads the
    // one beside its executable.
    const VisionModule module(QStringLiteral(KESTRUM_VISION_MODULE));
    if (!module.why().isEmpty())
        return 1;
    const std::shared_ptr<const VisionImageAnalysisService> vision = applicationVisionService(module);

    int failures = 0;
    for (const QString& file : files) {
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull()) {
            writeLine({{QStringLiteral("file"), file}, {QStringLiteral("error"), reader.errorString()}});
            ++failures;
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        const auto analysis = vision->analyzeDetailed(image, interfaceLanguage);
        const qint64 ms = timer.elapsed();
        writeLine({{QStringLiteral("file"), file},
                   {QStringLiteral("text"), analysis ? analysis->analysis.ocrText : QString()},
                   {QStringLiteral("script"), analysis ? analysis->script : QString()},
                   {QStringLiteral("languages"), QJsonArray::fromStringList(analysis ? analysis->languages : QStringList())},
                   {QStringLiteral("persons"), analysis ? analysis->analysis.personCount : 0},
                   {QStringLiteral("ms"), ms}});
    }
    return failures == 0 ? 0 : 1;
}
