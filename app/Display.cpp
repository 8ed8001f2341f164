#include "Display.h"

#include <QCoreApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>

void ignoreDisplayScaling() {
    // Qt applies the two factors even with its own scaling off.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    // Fonts given in points (the message boxes, the calendar) follow the screen's font
    // resolution, Xft.dpi on X11, unless this one is forced.
    qputenv("QT_FONT_DPI", "96");
    // The styles size their parts (the date pickers' drop-down button among them) by the same
    // resolution.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
}

QPoint centredOnScreen(const QScreen* screen, QSize outerSize) {
    const QRect area = screen->geometry();
    return {area.x() + (area.width() - outerSize.width()) / 2,
            area.y() + (area.height() - outerSize.height()) / 2};
}
