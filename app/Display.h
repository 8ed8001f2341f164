// How the program's windows meet the screen: pixels at 96 dpi, and frames centred on the screen.
#pragma once

class QPoint;
class QScreen;
class QSize;

// Called before the application object is made. Positions, sizes and fonts are then pixels at
// 96 dpi, whatever scale factor or font resolution the desktop or the environment asks for
// (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Xft.dpi): the window is laid out in pixels, and a
// scaled style or font would no longer fit the controls' fixed sizes.
void ignoreDisplayScaling();

// The top-left corner that centres a frame of outerSize on the screen's whole area, as Windows
// centres a window, not on the area left by panels.
QPoint centredOnScreen(const QScreen* screen, QSize outerSize);
