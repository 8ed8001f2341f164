// Program start: the application object, the main window FOrvek, and the event loop until the
// window closes.
#include "AppTitle.h"
#include "Artwork.h"
#include "Display.h"
#include "UOrvek.h"
#include "db/MessageLanguage.h"
#include "export/StopSignals.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

namespace {

// Touched on the user-interface thread only.
QPointer<TFOrvek> g_window;

} // namespace

int main(int argc, char* argv[]) {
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
    QApplication application(argc, argv);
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
