// Program start: the application object, the main window FOrvek, and the event loop until the
// window closes.
#include "AppTitle.h"
#include "Artwork.h"
#include "Display.h"
#include "UOrvek.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    ignoreDisplayScaling();
    QApplication application(argc, argv);
    // Desktops name the taskbar entry and group the windows by it.
    QApplication::setApplicationName(applicationTitle());
    QApplication::setWindowIcon(applicationIcon());
    // Wayland compositors and task bars find the menu entry, and with it the theme's icon, by
    // this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvek"));

    TFOrvek FOrvek;
    FOrvek.show();
    return QApplication::exec();
}
