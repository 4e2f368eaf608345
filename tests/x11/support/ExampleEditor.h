#pragma once

#include "FakeX11Client.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kestrum::test {

// Puts `app` in front as an editor the desktop knows by a .desktop entry, so
// its source-application name reads "Example Text Editor".
inline void bringExampleEditorToFront(FakeX11Client& app)
{
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    ASSERT_TRUE(QDir().mkpath(apps));
    QFile entry(apps + "/org.example.TextEditor.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Example Text Editor\nStartupWMClass=example-editor\n");
    entry.close();

    app.setWindowClass("example-editor", "Example-editor");
    app.makeActive();
    app.focus();
}

} // namespace kestrum::test
