/*
 * Drives a selected-text capture through fakes and checks what it answers. A capture first tries
 * the PRIMARY selection of the frontmost window; if that has no usable text, it notes the
 * clipboard's change count, sends a synthetic copy to that window and polls for a change. The
 * fixture stores the answer and counts callbacks, so a test can tell an answer given inside the
 * call from one that needs the event loop. Tests that poll must therefore spin the event loop
 * before they look at the result.
 */
#include "core/shell/SelectedTextCapture.h"
#include "core/workspace/WorkspaceMonitor.h"
#include "platform/fake/FakeFrontmostApplicationProvider.h"
#include "platform/fake/FakeSelectionReader.h"
#include "platform/fake/FakeSyntheticCopy.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

constexpr quint64 kWindow = 0x3c00011;

SelectionContent text(const QString& t) { return {SelectionContent::Kind::Text, t}; }

class SelectedTextCaptureTest : public ::testing::Test {
protected:
    FakeFrontmostApplicationProvider provider;
    WorkspaceMonitor workspace{provider};
    FakeSelectionReader selections;
    FakeSyntheticCopy copy;
    // Declared after the fakes it is built from, so it is destroyed before them; a pointer, so
    // that a test can end its life early.
    std::unique_ptr<SelectedTextCapture> capture =
        std::make_unique<SelectedTextCapture>(workspace, selections, copy);

    std::optional<QString> captured;
    std::optional<SourceApplicationSnapshot> source;
    std::optional<SelectedTextFailure> failure;
    // Counts both callbacks together, so a value of 1 proves that exactly one of them ran, once.
    int calls = 0;

    void SetUp() override
    {
        FrontmostApplication front;
        front.window = {kWindow, 4321, true};
        front.name = " Text Editor ";
        front.bundleIdentifier = "org.example.Editor";
        provider.setFrontmost(front);
    }

    // Both callbacks write into the fixture, and nothing here clears it: a test that starts more
    // than once has to reset what it checks.
    void start()
    {
        capture->captureSelectedText(
            [this](const QString& t, const SourceApplicationSnapshot& s) {
                ++calls;
                captured = t;
                source = s;
            },
            [this](SelectedTextFailure f) {
                ++calls;
                failure = f;
            });
    }
    bool finished() const { return calls > 0; }
};

} // namespace

TEST_F(SelectedTextCaptureTest, PrimaryOfTheFrontmostClientIsTakenTrimmedWithoutACopy)
{
    selections.setPrimary(kWindow, text("  selected words \n"));
    start();
    // No event loop has run yet, so the answer came inside the call.
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(captured, "selected words");
    EXPECT_EQ(source->name, "Text Editor");
    EXPECT_EQ(source->windowId, kWindow);
    EXPECT_TRUE(copy.targets().isEmpty());
}

TEST_F(SelectedTextCaptureTest, NoSourceMeansNoCaptureAndNoCopy)
{
    provider.setFrontmost(std::nullopt);
    start();
    EXPECT_EQ(failure, SelectedTextFailure::sourceUnavailable);
    EXPECT_EQ(captureMessageKey(*failure), QStringLiteral("captureSourceUnavailable"));
    EXPECT_TRUE(copy.targets().isEmpty());
}

TEST_F(SelectedTextCaptureTest, PrimaryThatIsBlankSecretOrNotOwnedFallsBackToTheCopy)
{
    const std::pair<quint64, SelectionContent> primaries[] = {
        {kWindow, text(" \n\t")},
        {kWindow, {SelectionContent::Kind::Secret, {}}},
        {kWindow + 1, text("another application's selection")},
    };
    for (const auto& [owner, content] : primaries) {
        calls = 0;
        captured.reset();
        selections.setPrimary(owner, content);
        // The copy lands while the keys are being sent, so the immediate check sees it and the
        // answer comes without polling. From the second pass on the clipboard already holds this
        // very text, so it is the change that counts, not a difference in wording.
        copy.setOnSend([this] { selections.copy(text("copied\n")); });
        start();
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(captured, "copied");
    }
    ASSERT_EQ(copy.targets().size(), 3);
    EXPECT_EQ(copy.targets().at(0).windowId, kWindow);
    EXPECT_EQ(copy.targets().at(0).processIdentifier, 4321);
    EXPECT_TRUE(copy.targets().at(0).processIdentifierVerified);
}

TEST_F(SelectedTextCaptureTest, WithoutSyntheticKeysAndWithoutPrimaryTheCaptureIsNotPermitted)
{
    copy.setAvailable(false);
    start();
    EXPECT_EQ(failure, SelectedTextFailure::notPermitted);
    // This failure has no message key, unlike the other two failures tested here.
    EXPECT_FALSE(captureMessageKey(*failure).has_value());
    EXPECT_TRUE(copy.targets().isEmpty());

    // PRIMARY needs no synthetic keys.
    calls = 0;
    selections.setPrimary(kWindow, text("still readable"));
    start();
    EXPECT_EQ(captured, "still readable");
}

TEST_F(SelectedTextCaptureTest, OldClipboardTextIsNeverTakenAndTheLastOfSixteenChecksEndsIt)
{
    // Placed before the start, so it is already part of the noted state and does not count as a
    // change.
    selections.copy(text("old clipboard text"));
    start();
    EXPECT_FALSE(finished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(); }, 5000));
    EXPECT_EQ(failure, SelectedTextFailure::noSelection);
    EXPECT_EQ(captureMessageKey(*failure), QStringLiteral("captureNoSelection"));
    EXPECT_FALSE(captured.has_value());
    // One read for the note before the copy, one immediate check and 15 later ones.
    EXPECT_EQ(selections.changeCountReads(), 1 + 1 + SelectedTextCapture::pollAttempts);
}

TEST_F(SelectedTextCaptureTest, ChangesWithoutUsableTextKeepThePollingGoing)
{
    start();
    // An image only, then a secret, then blank text: none of them ends the wait.
    QTimer::singleShot(150, [this] { selections.copy({SelectionContent::Kind::None, {}}); });
    // Spaced 200 ms apart so that the checks can meet each state in turn; the last one at 750 ms
    // has to arrive before the 15 later checks run out, or the capture would end in failure.
    QTimer::singleShot(350, [this] { selections.copy({SelectionContent::Kind::Secret, {}}); });
    QTimer::singleShot(550, [this] { selections.copy(text("   ")); });
    QTimer::singleShot(750, [this] { selections.copy(text("arrived late")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(); }, 5000));
    EXPECT_EQ(captured, "arrived late");
    EXPECT_EQ(calls, 1);
    // At least one read for each of the four changes; a lower count would mean that one was
    // overwritten before a check saw it.
    EXPECT_GE(selections.clipboardReads(), 4);
}

TEST_F(SelectedTextCaptureTest, ASecretOnTheClipboardIsNeverCaptured)
{
    copy.setOnSend([this] { selections.copy({SelectionContent::Kind::Secret, {}}); });
    start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished(); }, 5000));
    EXPECT_EQ(failure, SelectedTextFailure::noSelection);
    EXPECT_FALSE(captured.has_value());
}

TEST_F(SelectedTextCaptureTest, ACopyThatWasNotSentEndsAtOnce)
{
    for (SyntheticCopyResult result : {SyntheticCopyResult::FocusElsewhere, SyntheticCopyResult::KeysHeld,
                                       SyntheticCopyResult::NotSupported, SyntheticCopyResult::Unavailable}) {
        calls = 0;
        failure.reset();
        copy.setResult(result);
        // The fake's counter runs on over all passes, so each pass compares against its own
        // starting value.
        const int readsBefore = selections.changeCountReads();
        start();
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(failure, SelectedTextFailure::noSelection);
        // Only the note taken before the copy: no polling follows.
        EXPECT_EQ(selections.changeCountReads(), readsBefore + 1);
    }
}

TEST_F(SelectedTextCaptureTest, TwoCapturesRunAsIndependentChains)
{
    QList<QString> results;
    auto startOne = [&] {
        capture->captureSelectedText([&](const QString& t, const SourceApplicationSnapshot&) { results << t; },
                                     [&](SelectedTextFailure) { results << "failed"; });
    };
    startOne();
    // The second starts once the first is polling, so the two chains are out of step.
    const int reads = selections.changeCountReads();
    // The note and the immediate check are already in reads, so a higher count can only come from
    // a later check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selections.changeCountReads() > reads; }, 5000));
    startOne();
    // Both chains took their note before this copy, so one change answers both.
    selections.copy(text("shared copy"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (QList<QString>{"shared copy", "shared copy"}));
}

TEST_F(SelectedTextCaptureTest, NothingIsCalledAfterTheCaptureObjectIsGone)
{
    start();
    capture.reset();
    // Two later captures in turn: by the second's answer a live chain of the
    // first would have polled past the first copy too.
    SelectedTextCapture witness(workspace, selections, copy);
    for (const QString& t : {QString("too late"), QString("later still")}) {
        std::optional<QString> got;
        witness.captureSelectedText([&](const QString& c, const SourceApplicationSnapshot&) { got = c; },
                                    [&](SelectedTextFailure) { got = QString("failed"); });
        // Has to follow the call: text copied earlier would be part of the note and not a change.
        selections.copy(text(t));
        ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
        ASSERT_EQ(got, t);
    }
    EXPECT_EQ(calls, 0);
}
