/*
 * Watches Qt's messages for the warning that the X connection broke and ends the process there.
 * install() puts the handler in place and keeps the previous one. From then on a message is passed
 * on first, and a matching warning is followed by the exit line and status 1.
 */
#include "X11ConnectionLoss.h"

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kestrum {
namespace {

QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_ending{false};

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous)
        g_previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    // exchange() comes last, so just a matching warning sets the flag, and of several threads
    // reporting the loss a single one goes on.
    if (type != QtWarningMsg || !X11ConnectionLoss::isConnectionLoss(message) || g_ending.exchange(true))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(X11ConnectionLoss::exitMessage()));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void X11ConnectionLoss::install()
{
    g_previous = qInstallMessageHandler(handleMessage);
}

bool X11ConnectionLoss::isConnectionLoss(const QString& message)
{
    // Both of the plugin's wordings: its own check of the connection, and
    // Xlib's I/O error handler.
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

QString X11ConnectionLoss::exitMessage()
{
    return QStringLiteral("kestrum: the connection to the X server was lost; quitting");
}

} // namespace kestrum
