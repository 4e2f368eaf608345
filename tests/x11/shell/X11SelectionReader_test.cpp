#include "platform/x11/X11SelectionReader.h"
#include "x11/support/FakeX11Client.h"
#include "x11/support/X11TestKeyboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrum;
using kestrum::test::FakeX11Client;
using kestrum::test::X11TestKeyboard;

namespace {

ApplicationWindow windowOf(const FakeX11Client& client) { return {client.window(), 0, false}; }

// A window that counts the key releases Qt delivered to it.
class KeyWindow : public QWidget {
public:
    int releases = 0;

protected:
    void keyReleaseEvent(QKeyEvent* event) override
    {
        ++releases;
        QWidget::keyReleaseEvent(event);
    }
};

} // namespace

TEST(X11SelectionReader, PrimaryIsReadOnlyFromTheClientInFront)
{
    FakeX11Client front;
    FakeX11Client other;
    X11SelectionReader reader;

    front.ownPrimary("  words the user selected ");
    const SelectionContent content = reader.primarySelection(windowOf(front));
    EXPECT_EQ(content.kind, SelectionContent::Kind::Text);
    EXPECT_EQ(content.text, "  words the user selected ");
    EXPECT_EQ(reader.primarySelection(windowOf(other)).kind, SelectionContent::Kind::None);

    // A selection another client made later is not the front client's; the
    // change is seen at once, without waiting for any notice.
    other.ownPrimary("someone else's");
    EXPECT_EQ(reader.primarySelection(windowOf(front)).kind, SelectionContent::Kind::None);
    EXPECT_EQ(reader.primarySelection(windowOf(other)).text, "someone else's");
}

TEST(X11SelectionReader, AnyWindowOfTheSameClientCountsAsItsOwner)
{
    FakeX11Client front;
    X11SelectionReader reader;
    const xcb_window_t hidden = front.createChild();
    front.ownPrimary("owned by a helper window", false, hidden);
    EXPECT_EQ(reader.primarySelection(windowOf(front)).text, "owned by a helper window");
}

TEST(X11SelectionReader, APasswordManagersSecretIsNeverRead)
{
    FakeX11Client front;
    X11SelectionReader reader;
    front.ownPrimary("hunter2", true);
    const SelectionContent primary = reader.primarySelection(windowOf(front));
    EXPECT_EQ(primary.kind, SelectionContent::Kind::Secret);
    EXPECT_TRUE(primary.text.isEmpty());

    front.ownClipboard("hunter2", true);
    const SelectionContent clipboard = reader.clipboard();
    EXPECT_EQ(clipboard.kind, SelectionContent::Kind::Secret);
    EXPECT_TRUE(clipboard.text.isEmpty());
}

TEST(X11SelectionReader, ClipboardChangesAreCountedWhoeverMakesThem)
{
    FakeX11Client app;
    X11SelectionReader reader;
    const quint64 before = reader.clipboardChangeCount();

    app.ownClipboard("first copy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.clipboardChangeCount() > before; }));
    EXPECT_EQ(reader.clipboard().text, "first copy");

    const quint64 afterFirst = reader.clipboardChangeCount();
    // Qt claims selections with the time of the last X event it saw, which
    // must be later than the fake client's claim: give it a key event.
    KeyWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    X11TestKeyboard keyboard;
    keyboard.tap(XK_Shift_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.releases > 0; }));
    QGuiApplication::clipboard()->setText("our own copy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.clipboardChangeCount() > afterFirst; }));
    EXPECT_EQ(reader.clipboard().text, "our own copy");

    // Same text again is still a new copy.
    const quint64 afterOwn = reader.clipboardChangeCount();
    app.ownClipboard("our own copy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.clipboardChangeCount() > afterOwn; }));
}

TEST(X11SelectionReader, ALargeCopyArrivesWholeInParts)
{
    X11SelectionReader reader;
    QByteArray text;
    for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
        text += "line " + QByteArray::number(i) + " \xc3\xa9t\xc3\xa9\n";

    // xclip hands large values over in parts (INCR), as toolkits do.
    QProcess xclip;
    xclip.start("/usr/bin/xclip", {"-quiet", "-selection", "clipboard", "-i"});
    ASSERT_TRUE(xclip.waitForStarted());
    xclip.write(text);
    xclip.closeWriteChannel();
    SelectionContent content;
    // Until xclip owns the clipboard there is nothing to read.
    const bool arrived = QTest::qWaitFor([&] {
        content = reader.clipboard();
        return content.kind != SelectionContent::Kind::None;
    });
    xclip.kill();
    xclip.waitForFinished();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(content.kind, SelectionContent::Kind::Text);
    EXPECT_EQ(content.text.size(), QString::fromUtf8(text).size());
    EXPECT_TRUE(content.text == QString::fromUtf8(text));
}
