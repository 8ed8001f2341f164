// The window in pixels at 96 dpi whatever scaling the environment or the desktop asks for: a
// scale factor for every screen or per screen, and a doubled font resolution (Xft.dpi 192).
#include "DatePicker.h"
#include "Display.h"
#include "UOrvek.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class DisplayScalingTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowKeepsItsPixels();
    void datesStayWhole();

private:
    std::unique_ptr<TFOrvek> showWindow();
};

std::unique_ptr<TFOrvek> DisplayScalingTest::showWindow() {
    TFOrvekEnvironment environment;
    environment.today = [] { return QDate(2026, 12, 28); };
    // No settings file here: the failed connection's box is not what this test looks at.
    environment.showMessageBox = [](QWidget*, const MessageBoxRequest&) {};
    auto window = std::make_unique<TFOrvek>(environment);
    window->DTPInicio->setDate(QDate(2026, 12, 28));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void DisplayScalingTest::windowKeepsItsPixels() {
    const auto window = showWindow();
    QVERIFY(window);
    QCOMPARE(window->windowHandle()->devicePixelRatio(), 1.0);
    QCOMPARE(window->screen()->devicePixelRatio(), 1.0);
    QCOMPARE(window->frameGeometry().size(), QSize(219, 125));
    QCOMPARE(window->DTPInicio->geometry(), QRect(8, 20, 88, 21));
    QCOMPARE(window->logicalDpiY(), 96);
}

void DisplayScalingTest::datesStayWhole() {
    const auto window = showWindow();
    QVERIFY(window);
    DatePicker* picker = window->DTPInicio;
    // Among the widest dates, in the picker's own font.
    const QLineEdit* field = picker->findChild<QLineEdit*>();
    QVERIFY(field);
    const int textWidth = field->fontMetrics().horizontalAdvance(field->text());
    // A line edit keeps 2 pixels clear on either side of its text.
    QVERIFY2(textWidth <= field->width() - 4,
             qPrintable(QStringLiteral("%1 is %2 pixels wide in a field of %3")
                            .arg(field->text())
                            .arg(textWidth)
                            .arg(field->width())));
}

// Brazilian settings, whose dates fill the picker: dd/MM/yyyy. LC_* would win over LANG.
int main(int argc, char* argv[]) {
    for (const char* name : {"LC_ALL", "LC_TIME"})
        qunsetenv(name);
    qputenv("LANG", "pt_BR.UTF-8");
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_SCREEN_SCALE_FACTORS", "2");
    qputenv("QT_FONT_DPI", "192");
    ignoreDisplayScaling();
    QApplication application(argc, argv);
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    DisplayScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "display_scaling_test.moc"
