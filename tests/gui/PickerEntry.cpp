/*
 * Moves the keyboard into DTPFinal with real mouse and key events, for each entry that
 * pickerEntries names. A click entry first probes for a spot inside its section, then focuses the
 * button, so the final click is what moves focus into the picker. Key entries start from the
 * widget next to DTPFinal.
 */
#include "PickerEntry.h"

#include "DatePicker.h"
#include "UOrvek.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>

namespace {

// Where a click in the picker's text selects section, found by clicking from the left edge on.
// Returns -1 when no position does.
int sectionPosition(DatePicker* picker, QDateTimeEdit::Section section) {
    QLineEdit* text = picker->findChild<QLineEdit*>();
    // Each probe is a real click, so it moves focus and the current section as it goes.
    for (int x = 1; x < text->width(); ++x) {
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
        if (picker->currentSection() == section)
            return x + 1; // clear of the section's edge
    }
    return -1;
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

QStringList pickerEntries() {
    return {QStringLiteral("click on day"),  QStringLiteral("click on month"),
            QStringLiteral("click on year"), QStringLiteral("Tab"),
            QStringLiteral("Shift+Tab"),     QStringLiteral("Enter")};
}

void enterFinal(TFOrvek& window, const QString& entry) {
    const QMap<QString, QDateTimeEdit::Section> clicks = {
        {QStringLiteral("click on day"), QDateTimeEdit::DaySection},
        {QStringLiteral("click on month"), QDateTimeEdit::MonthSection},
        {QStringLiteral("click on year"), QDateTimeEdit::YearSection}};
    if (clicks.contains(entry)) {
        // The probing clicks have already focused the picker, so the button takes focus back
        // before the click that is checked.
        const int x = sectionPosition(window.DTPFinal, clicks[entry]);
        QVERIFY2(x >= 0, qPrintable(entry));
        window.BBExecutar->setFocus(Qt::OtherFocusReason);
        QLineEdit* text = window.DTPFinal->findChild<QLineEdit*>();
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
        QCOMPARE(window.DTPFinal->currentSection(), clicks[entry]);
    } else if (entry == QLatin1String("Shift+Tab")) {
        window.BBExecutar->setFocus(Qt::OtherFocusReason);
        // This reaches DTPFinal only while it comes just before the button in the focus chain.
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QVERIFY2(entry == QLatin1String("Tab") || entry == QLatin1String("Enter"),
                 qPrintable(entry));
        window.DTPInicio->setFocus(Qt::OtherFocusReason);
        press(entry == QLatin1String("Tab") ? Qt::Key_Tab : Qt::Key_Return);
    }
    // QVERIFY2 and QCOMPARE only record a failure and return, so callers must check
    // QTest::currentTestFailed().
    QCOMPARE(QApplication::focusWidget(), window.DTPFinal);
}
