// The title rule, the error box's full stop, and where the boxes appear.
#include "AppTitle.h"
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

// Each slot checks one free function: the data slots feed their rows through QFETCH, and the two
// execMessageBox tests put up a real modal box and close it again from a timer.
class MessageBoxesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleFromProgramPath_data();
    void titleFromProgramPath();
    void withFullStop_data();
    void withFullStop();
    void errorBox();
    void execMessageBoxShowsOneOkButton();
    void execMessageBoxCentresTheFrameOnTheScreen_data();
    void execMessageBoxCentresTheFrameOnTheScreen();
};

// The rows pin the title rule: take the last path component, cut it at its first dot, keep its
// first character as it is and lower the rest. So "ORVEK.EXE" gives "Orvek" and "oRVEK" gives
// "orvek". A dot in a folder name is ignored. A name that starts with a dot leaves nothing before
// the cut, so its title is empty.
void MessageBoxesTest::titleFromProgramPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("the program file") << "/usr/local/bin/Orvek"
                                      << "Orvek";
    QTest::newRow("upper case with extension") << "/opt/loja/ORVEK.EXE"
                                               << "Orvek";
    QTest::newRow("cut at the first dot") << "/opt/loja/orvek.tar.gz"
                                          << "orvek";
    QTest::newRow("first character unchanged") << "oRVEK"
                                               << "orvek";
    QTest::newRow("dot in a folder name") << "/home/a.b/Orvek"
                                          << "Orvek";
    QTest::newRow("name starting with a dot") << "/opt/.Orvek"
                                              << "";
    // Lowering reaches accented letters too: the kept first letter, an accented A, is followed by
    // the lowered GUA.
    QTest::newRow("accented letters")
        << QStringLiteral("/opt/\u00c1GUA") << QStringLiteral("\u00c1gua");
    QTest::newRow("empty") << ""
                           << "";
}

void MessageBoxesTest::titleFromProgramPath() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    // The leading :: calls the free function that shares this slot's name, not the slot itself.
    QCOMPARE(::titleFromProgramPath(path), title);
}

// The rows mark where a full stop is added. It is added after letters, digits, ':', '?' and '/'.
// It is not added after '.', ')', ',', '!', a blank, '-' or a line break, nor to an empty message.
// '/' is one code above '.' and '-' is one below, so these two rows bracket the full stop's own
// code.
void MessageBoxesTest::withFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Falhou"
                            << "Falhou.";
    QTest::newRow("digit") << "Erro 42"
                           << "Erro 42.";
    QTest::newRow("colon") << "Caminho:"
                           << "Caminho:.";
    QTest::newRow("question mark") << "Continuar?"
                                   << "Continuar?.";
    QTest::newRow("slash, just above the full stop") << "C:/"
                                                     << "C:/.";
    QTest::newRow("accented letter")
        << QStringLiteral("Aten\u00e7\u00e3o") << QStringLiteral("Aten\u00e7\u00e3o.");
    QTest::newRow("full stop") << "Fim."
                               << "Fim.";
    QTest::newRow("closing parenthesis") << "Falhou (3)"
                                         << "Falhou (3)";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("exclamation mark") << "Pare!"
                                      << "Pare!";
    QTest::newRow("blank") << "Texto "
                           << "Texto ";
    QTest::newRow("hyphen, just below the full stop") << "a-"
                                                      << "a-";
    QTest::newRow("line break") << "a\n"
                                << "a\n";
    QTest::newRow("empty") << ""
                           << "";
}

void MessageBoxesTest::withFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(::withFullStop(message), shown);
}

// errorBox only builds the request and shows nothing, so plain comparisons of its fields are
// enough.
void MessageBoxesTest::errorBox() {
    const MessageBoxRequest box = ::errorBox(QStringLiteral("Banco fechado"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // This program's own file, message_boxes_test, gives the caption.
    QCOMPARE(box.caption, QStringLiteral("message_boxes_test"));
    // The full stop comes from the same rule that withFullStop_data pins.
    QCOMPARE(box.text, QStringLiteral("Banco fechado."));
}

// The zero-delay timer fires only once an event loop runs, and the first one is the modal loop
// inside execMessageBox, so the box is already the active modal widget. The captured locals are
// read only after execMessageBox returns, once Return has closed the box.
void MessageBoxesTest::execMessageBoxShowsOneOkButton() {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QList<QAbstractButton*> buttons;
    // Reads the box while it is up, then presses its button.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        icon = box->icon();
        caption = box->windowTitle();
        text = box->text();
        buttons = box->buttons();
        // Return activates the box's default button, which ends the modal loop and lets
        // execMessageBox return.
        QTest::keyClick(box, Qt::Key_Return);
    });
    execMessageBox(nullptr, ::errorBox(QStringLiteral("Falhou")));

    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(caption, QStringLiteral("message_boxes_test"));
    QCOMPARE(text, QStringLiteral("Falhou."));
    // A single button, the OK of the test's name.
    QCOMPARE(buttons.size(), 1);
}

void MessageBoxesTest::execMessageBoxCentresTheFrameOnTheScreen_data() {
    // withParent chooses whether the box gets a visible window as parent. The long text checks
    // that a large box is centred as well.
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<QString>("text");
    QTest::newRow("completion, no parent") << false << "Processo realizado com sucesso.";
    // The parent sits in a corner: the box goes to the screen's centre all the same.
    QTest::newRow("error over a window") << true << "Falhou.";
    QTest::newRow("long error over a window")
        << true
        << "The database directory C:\\Sistemas\\Dados does not exist.\nThere is no Vendrake.ini "
           "in /home/loja, so the defaults apply: Tipo=Standard, Caminho=C:\\Sistemas\\Dados.";
}

void MessageBoxesTest::execMessageBoxCentresTheFrameOnTheScreen() {
    QFETCH(bool, withParent);
    QFETCH(QString, text);
    QWidget parent;
    if (withParent) {
        // This is the main window's frame size, placed near the screen's top-left corner, so a box
        // centred over its parent would land far from the screen's centre.
        parent.setGeometry(10, 10, 219, 125);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
    }
    QRect frame;
    QRect screen;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Whatever the window system does once the box is up.
        QTest::qWait(50);
        // The frame geometry includes the window decorations, so the whole frame must be centred,
        // not just the client area.
        frame = box->frameGeometry();
        screen = box->screen()->geometry();
        QTest::keyClick(box, Qt::Key_Return);
    });
    execMessageBox(withParent ? &parent : nullptr,
                   {QMessageBox::Critical, QStringLiteral("Orvek"), text});

    QVERIFY(!frame.isEmpty());
    // Worked example: on a 1920 by 1080 screen with a 400 by 161 frame, the expected corner is
    // (760, 459), because (1080 - 161) / 2 drops its half pixel. The box's placement must round
    // the same way.
    const QPoint centred(screen.x() + (screen.width() - frame.width()) / 2,
                         screen.y() + (screen.height() - frame.height()) / 2);
    QCOMPARE(frame.topLeft(), centred);
}

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
