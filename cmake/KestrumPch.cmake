# Precompiled headers: the Qt and standard headers nearly every file includes,
# parsed once per library instead of once per file. A header belongs here only
# if most files of the libraries that use the list include it anyway.
option(KESTRUM_PCH "Use precompiled headers (see CONTRIBUTING.md, Build time)" OFF)

# QtCore/QtGui only: every library has them.
set(KESTRUM_PCH_BASE
    <QByteArray> <QHash> <QImage> <QList> <QObject> <QSet> <QString> <QStringList>
    <functional> <memory> <optional> <vector>)
# kestrum_core and everything above it.
set(KESTRUM_PCH_CORE ${KESTRUM_PCH_BASE}
    <QDateTime> <QDir> <QFile> <QFuture> <QPointer> <QUuid> <QtConcurrent/QtConcurrentRun>)
# Widgets.
set(KESTRUM_PCH_UI ${KESTRUM_PCH_CORE}
    <QApplication> <QColor> <QPainter> <QWidget>)
# Test programs: the printers for Qt types come first so that every test file
# has them, as before they were force-included.
set(KESTRUM_PCH_TEST "${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h" ${KESTRUM_PCH_UI}
    <QSignalSpy> <QTemporaryDir> <QTest> <gmock/gmock.h> <gtest/gtest.h>)

# kestrum_precompile(target LIST) gives `target` its own precompiled header.
function(kestrum_precompile target list)
    if(KESTRUM_PCH)
        target_precompile_headers(${target} PRIVATE ${${list}})
    endif()
endfunction()

# kestrum_reuse_precompiled(target from) shares `from`'s header; both must be
# compiled with the same options (-Winvalid-pch turns a mismatch into an error).
function(kestrum_reuse_precompiled target from)
    if(KESTRUM_PCH)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
