// Program start: the application object, the main window FOrvek, and the event loop until the
// window closes.
#include "AppTitle.h"
#include "Artwork.h"
#include "Display.h"
#include "UOrvek.h"
#include "db/MessageLanguage.h"
#include "export/LocalTimeZone.h"
#include "export/StopSignals.h"

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

// Touched on the user-interface thread only.
QPointer<TFOrvek> g_window;

// What Qt says while it looks for a display, held back until the application object exists:
// where there is none, Qt's several lines about plugins give way to one sentence of ours.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};
QList<HeldMessage> g_heldMessages;
QByteArray g_noDisplaySentence;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Qt gives up on its platform plugin with a fatal message, and would abort.
    if (type == QtFatalMsg) {
        std::fputs(g_noDisplaySentence.constData(), stderr);
        std::_Exit(1);
    }
    g_heldMessages.append(
        {type, context.file, context.line, context.function, context.category, text});
}

// The sentence in the messages' language; the application object that would install the
// translation cannot be made without a display.
QByteArray noDisplaySentence() {
    static const char* const kSentence = QT_TRANSLATE_NOOP(
        "main", "Orvek: there is no graphical display to open the window on (DISPLAY or "
                "WAYLAND_DISPLAY); orvek-cli runs the same export without one.");
    QTranslator translator;
    QString text;
    if (translator.load(QLocale(messageLocaleName()), QStringLiteral("orvek"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
        text = translator.translate("main", kSentence);
    if (text.isEmpty())
        text = QString::fromUtf8(kSentence);
    return (text + u'\n').toLocal8Bit();
}

} // namespace

int main(int argc, char* argv[]) {
    settleLocalTimeZone();
    // Before anything starts a thread. SIGINT and SIGTERM end a run the way a failed run ends,
    // then the program, with status 130 or 143.
    const StopSignals stopSignals([](int signal) {
        // On the signal-watching thread: the window is told on its own thread.
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application,
                [signal] {
                    if (g_window)
                        g_window->stopRequested(signal);
                    else
                        QCoreApplication::exit(StopSignals::exitStatus(signal));
                },
                Qt::QueuedConnection);
    });
    ignoreDisplayScaling();
    g_noDisplaySentence = noDisplaySentence();
    const QtMessageHandler previousHandler = qInstallMessageHandler(holdStartMessage);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& held : std::as_const(g_heldMessages)) {
        const QMessageLogContext context(held.file, held.line, held.function, held.category);
        qt_message_output(held.type, context, held.text);
    }
    g_heldMessages.clear();
    installMessageTranslation(application);
    // Desktops name the taskbar entry and group the windows by it.
    QApplication::setApplicationName(applicationTitle());
    QApplication::setWindowIcon(applicationIcon());
    // Wayland compositors and task bars find the menu entry, and with it the theme's icon, by
    // this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvek"));

    TFOrvek FOrvek;
    g_window = &FOrvek;
    // A signal that came while the window was being built.
    if (StopSignals::received() != 0)
        return StopSignals::exitStatus(StopSignals::received());
    FOrvek.show();
    return QApplication::exec();
}
