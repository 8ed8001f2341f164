// The ways a user moves the keyboard into a date picker, with real mouse and key events.
#pragma once

#include <QString>
#include <QStringList>

class TFOrvek;

// "click on day", "click on month", "click on year", "Tab", "Shift+Tab", "Enter".
QStringList pickerEntries();

// Moves the keyboard into the window's DTPFinal the way entry names: a click on its day, month
// or year (with the button focused before), Tab or Enter from DTPInicio, or Shift+Tab from the
// button. Records a test failure (QTest::currentTestFailed()) when the picker did not get it.
void enterFinal(TFOrvek& window, const QString& entry);
