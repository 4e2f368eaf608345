/*
 * Hand-written fakes that answer on the spot: each capture call notes its arguments and runs its
 * completion before returning, so a test needs no event loop to see the result. The capture fakes
 * reply with a value the test sets beforehand, while the window fake only logs which command was
 * asked for. Tests drive the shell and then read the public fields.
 */
#pragma once
// Stand-ins for the capture pipeline, the region overlay and the windows, so
// the shell's commands can be followed without a store or a screen.

#include "core/shell/CapturePipeline.h"
#include "ui/shell/WindowActions.h"

#include <QList>
#include <QString>

namespace kestrum::test {

class RecordingCapturePipeline : public CapturePipeline {
public:
    struct Call {
        QString kind;
        QString text;
        QImage image;
        SourceApplicationSnapshot source;
    };
    QList<Call> calls;
    int prepared = 0;
    // Not used up by a call: every later capture completes with the same outcome until the test
    // assigns another.
    CaptureOutcome nextOutcome = CaptureOutcome::saved(PromptCaptureType::text);

    void captureText(const QString& text, const SourceApplicationSnapshot& source, Completion completion) override
    {
        // Recorded before the completion runs, so a completion that looks at calls already finds
        // its own entry.
        calls.append({QStringLiteral("text"), text, {}, source});
        completion(nextOutcome);
    }
    void captureWithScreenshot(const QString& text, const SourceApplicationSnapshot& source,
                               Completion completion) override
    {
        calls.append({QStringLiteral("textWithScreenshot"), text, {}, source});
        completion(nextOutcome);
    }
    void captureImage(const QImage& image, const SourceApplicationSnapshot& source, Completion completion) override
    {
        calls.append({QStringLiteral("image"), {}, image, source});
        completion(nextOutcome);
    }
    void prepare() override { ++prepared; }
};

class ScriptedRegionCapture : public RegionCapture {
public:
    // Handed to every completion as it stands; until a test sets it, that is a null image.
    QImage result;
    int starts = 0;
    void startCapture(Completion completion) override
    {
        ++starts;
        completion(result);
    }
};

class RecordingWindowActions : public WindowActions {
public:
    // Holds the commands in the order they came, repeats included.
    QStringList calls;
    void showSettings() override { calls << QStringLiteral("settings"); }
    void toggleLibrary() override { calls << QStringLiteral("toggleLibrary"); }
    void showLibrary() override { calls << QStringLiteral("showLibrary"); }
    void hideLibrary() override { calls << QStringLiteral("hideLibrary"); }
    void showStatistics() override { calls << QStringLiteral("statistics"); }
    void showBackupManagement() override { calls << QStringLiteral("backups"); }
    void showAbout() override { calls << QStringLiteral("about"); }
    void showAllTags() override { calls << QStringLiteral("allTags"); }
};

} // namespace kestrum::test
