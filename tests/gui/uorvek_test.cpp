// The main window: its parts, keys, placement and start-up with a working and a failing
// connection.
#include "Artwork.h"
#include "DatePicker.h"
#include "PickerEntry.h"
#include "UOrvek.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/RegionalSettings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// This is the date both pickers show when start-up cannot connect. The failure tests expect it in
// place of today, and the environment never supplies it.
const QDate kStoredDate(2006, 3, 19);
// The clock the recorder hands the window, a leap day. A year without 29 February must fall back
// to the 28th, and Down in the day section lands on the 28th.
const QDate kToday(2024, 2, 29);

// A working directory whose Vendrake.ini points the Standard profile at caminho, current for the
// life of the object.
class WorkDir final {
public:
    // Writes the settings file with CRLF line ends under [BDados], then makes the temporary folder
    // current. m_previous was filled by its member initializer before this body changes the
    // folder.
    explicit WorkDir(const QString& caminho) {
        QFile ini(m_dir.filePath(QStringLiteral("Vendrake.ini")));
        // A failed write stops the whole run with qFatal instead of failing a single test.
        if (!ini.open(QIODevice::WriteOnly))
            qFatal("cannot write Vendrake.ini");
        ini.write("[BDados]\r\nTipo=Standard\r\nCaminho=" + caminho.toUtf8() + "\r\n");
        ini.close();
        QDir::setCurrent(m_dir.path());
    }
    // The destructor body runs before m_dir is destroyed, so the old folder is current again
    // before the temporary one is removed.
    ~WorkDir() { QDir::setCurrent(m_previous); }

private:
    QTemporaryDir m_dir;
    // Declared after m_dir but initialised before the constructor body, so it holds the folder
    // that was current before this object existed.
    QString m_previous = QDir::currentPath();
};

// The boxes the window asked to show, instead of showing them.
struct BoxRecorder {
    // Appended in the order the window asks, so tests can check boxes[0] before boxes[1].
    QList<MessageBoxRequest> boxes;

    // The clock always answers kToday. The sink records each box instead of showing it, so no
    // modal loop blocks a test. The sink captures this, so the recorder must outlive any window
    // built with this environment; as a member of the test object, it does.
    TFOrvekEnvironment environment() {
        return {[] { return kToday; },
                [this](QWidget*, const MessageBoxRequest& box) { boxes.append(box); }};
    }
};

// Sends the key to whichever widget holds focus at that moment, so successive presses follow the
// focus as it moves.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class TFOrvekTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void parts_data();
    void parts();
    void windowSettings();
    void centredWhateverItsStoredPosition_data();
    void centredWhateverItsStoredPosition();
    void enterMovesTheFocus_data();
    void enterMovesTheFocus();
    void otherKeysReachThePicker();
    void calendarDropsDownAtTheLeftEdge();
    void typedDates_data();
    void typedDates();
    void typedWhateverSectionIsSelected_data();
    void typedWhateverSectionIsSelected();
    void pickersShowANumericDateThatFits();
    void keysOpenTheCalendar_data();
    void keysOpenTheCalendar();
    void buttonPicture();
    void todayAfterStart();
    void failedConnectionKeepsTheStoredDates();
    void missingSettingsFileIsNamedInTheErrorBox();
    void unknownTipoIsWarnedAboutAtStart();

private:
    // Builds and shows the window, with the keyboard in it.
    void showWindow();

    // Created once in initTestCase and shared by every test. Each test's WorkDir points Caminho at
    // this folder.
    QTemporaryDir m_data; // holds the Confeccao.db that the Standard profile opens
    // Replaced in init for each test, so every test starts in a fresh working folder whose
    // Vendrake.ini names m_data.
    std::unique_ptr<WorkDir> m_workDir;
    BoxRecorder m_recorder;
    // Reset in cleanup before m_workDir, so the window is destroyed while its working folder is
    // still current.
    std::unique_ptr<TFOrvek> m_window;
};

void TFOrvekTest::initTestCase() {
    QVERIFY(m_data.isValid());
    // An empty file is an empty SQLite database.
    QFile database(m_data.filePath(QStringLiteral("Confeccao.db")));
    // Opening for writing creates the file with no bytes. The QFile closes it when the function
    // returns.
    QVERIFY(database.open(QIODevice::WriteOnly));
}

void TFOrvekTest::init() {
    // m_recorder lives as long as the test object, so the boxes from the previous test must go
    // before the counts are checked.
    m_recorder.boxes.clear();
    m_workDir = std::make_unique<WorkDir>(m_data.path());
}

void TFOrvekTest::cleanup() {
    m_window.reset();
    m_workDir.reset();
}

void TFOrvekTest::showWindow() {
    // Waiting for activation, not just exposure, lets QApplication::focusWidget, which pressKey
    // uses, point into this window.
    m_window = std::make_unique<TFOrvek>(m_recorder.environment());
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// One row per child: the labels and controls carry their geometry and caption. The data components
// carry an empty QRect and -1, so for them only the class, the focus policy and the database
// settings matter.
void TFOrvekTest::parts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tabIndex"); // -1: not a tab stop
    QTest::newRow("Label1") << "Label1"
                            << "QLabel" << QRect(8, 4, 27, 13) << "Inicial" << -1;
    QTest::newRow("Label2") << "Label2"
                            << "QLabel" << QRect(106, 4, 22, 13) << "Final" << -1;
    QTest::newRow("DTPInicio") << "DTPInicio"
                               << "DatePicker" << QRect(8, 20, 88, 21) << "" << 0;
    QTest::newRow("DTPFinal") << "DTPFinal"
                              << "DatePicker" << QRect(106, 20, 88, 21) << "" << 1;
    QTest::newRow("BBExecutar") << "BBExecutar"
                                << "QPushButton" << QRect(8, 53, 186, 22) << "Executar processo"
                                << 2;
    QTest::newRow("Database1") << "Database1"
                               << "TDatabase" << QRect() << "" << -1;
    QTest::newRow("QOrvekMestre") << "QOrvekMestre"
                                  << "TQuery" << QRect() << "" << -1;
    QTest::newRow("QOrvekAnalitico") << "QOrvekAnalitico"
                                     << "TQuery" << QRect() << "" << -1;
    QTest::newRow("ContarRegistro") << "ContarRegistro"
                                    << "TContarRegistro" << QRect() << "" << -1;
}

void TFOrvekTest::parts() {
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, tabIndex);
    showWindow();
    // The user's resizing moves nothing.
    m_window->resize(400, 300);

    const auto* part = m_window->findChild<QObject*>(name);
    QVERIFY(part);
    // The part must be a direct child, which findChild alone would not require.
    QCOMPARE(part->parent(), m_window.get());
    QCOMPARE(QString::fromLatin1(part->metaObject()->className()), className);
    if (const auto* label = qobject_cast<const QLabel*>(part)) {
        QCOMPARE(label->text(), text);
        // A label keeps its place and height, and widens only when the font needs it.
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(label->height(), geometry.height());
        QVERIFY(label->width() >= geometry.width());
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
    } else if (const auto* widget = qobject_cast<const QWidget*>(part)) {
        QCOMPARE(widget->geometry(), geometry);
        if (const auto* button = qobject_cast<const QPushButton*>(part))
            QCOMPARE(button->text(), text);
    }
    // Worked example for DTPFinal, tabIndex 1: one Tab from DTPInicio reaches it, two more wrap
    // round to DTPInicio, then 3 - 1 = 2 Backtabs go back through BBExecutar to DTPFinal.
    if (tabIndex >= 0) {
        // Tab goes round the three tab stops and Shift+Tab back; the pickers do not keep it
        // for their day, month and year.
        m_window->DTPInicio->setFocus();
        for (int i = 0; i < tabIndex; ++i)
            pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part);
        for (int i = tabIndex; i < 3; ++i)
            pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_window->DTPInicio);
        for (int i = 0; i < 3 - tabIndex; ++i)
            pressKey(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), part);
    } else if (const auto* widget = qobject_cast<const QWidget*>(part)) {
        QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
    }
    // The queries and the database name the same database, Confeccao, matching the Confeccao.db
    // file that m_data holds.
    if (const auto* query = qobject_cast<const TQuery*>(part))
        QCOMPARE(query->databaseName(), QStringLiteral("Confeccao"));
    if (const auto* database = qobject_cast<const TDatabase*>(part)) {
        QCOMPARE(database->databaseName(), QStringLiteral("Confeccao"));
        QCOMPARE(database->driverName(), QStringLiteral("STANDARD"));
    }
}

void TFOrvekTest::windowSettings() {
    showWindow();
    // Three spaces separate the name from the version.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Orvek   v5"));
    // The outer frame, decorations included, is 219 by 125. message_boxes_test gives its parent
    // window the same size.
    QCOMPARE(m_window->frameGeometry().size(), QSize(219, 125));
    // With no layout, the children keep the fixed positions checked in parts.
    QVERIFY(!m_window->layout());
    QCOMPARE(m_window->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(m_window->font().pixelSize(), 11);
    // The window background takes the button colour.
    QCOMPARE(m_window->palette().color(QPalette::Window),
             m_window->palette().color(QPalette::Button));
    const Qt::WindowFlags flags = m_window->windowFlags();
    // Minimise, maximise and the system menu must all be requested.
    QVERIFY(flags.testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
    QCOMPARE(m_window->DTPInicio->calendarPopup(), true);
    // The system's short date where it is numeric; pickersShowANumericDateThatFits checks more.
    QCOMPARE(m_window->DTPInicio->displayFormat(), numericShortDateFormat(QLocale::system()));
}

void TFOrvekTest::centredWhateverItsStoredPosition_data() {
    QTest::addColumn<QPoint>("storedPosition");
    QTest::newRow("top left") << QPoint(0, 0);
    QTest::newRow("lower right") << QPoint(500, 400);
    QTest::newRow("off the screen") << QPoint(-300, 2000);
}

// Worked example: on a 1920 by 1080 screen the frame goes to (850, 477), since (1920 - 219) / 2
// and (1080 - 125) / 2 both drop their half pixel. The stored position, even one off the screen,
// changes nothing.
void TFOrvekTest::centredWhateverItsStoredPosition() {
    QFETCH(QPoint, storedPosition);
    // The window is built directly rather than through showWindow, so the stored position can be
    // set before the first show.
    m_window = std::make_unique<TFOrvek>(m_recorder.environment());
    m_window->move(storedPosition);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    const QRect screen = m_window->screen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - 219) / 2,
                         screen.y() + (screen.height() - 125) / 2);
    QCOMPARE(m_window->frameGeometry(), QRect(centred, QSize(219, 125)));
}

void TFOrvekTest::enterMovesTheFocus_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter on the keypad") << Qt::Key_Enter;
}

// Return and keypad Enter each move the focus forward between the pickers, and only on the button
// do they press it. The run leaves both dates at today.
void TFOrvekTest::enterMovesTheFocus() {
    QFETCH(Qt::Key, key);
    showWindow();
    QSignalSpy pressed(m_window->BBExecutar, &QPushButton::clicked);
    m_window->DTPInicio->setFocus();

    pressKey(key);
    QCOMPARE(QApplication::focusWidget(), m_window->DTPFinal);
    pressKey(key);
    QCOMPARE(QApplication::focusWidget(), m_window->BBExecutar);
    // Reaching the button by Enter must not press it; only the third key does.
    QCOMPARE(pressed.count(), 0);
    pressKey(key);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(m_window->DTPInicio->date(), kToday);
    QCOMPARE(m_window->DTPFinal->date(), kToday);
}

void TFOrvekTest::otherKeysReachThePicker() {
    showWindow();
    m_window->DTPInicio->setFocus();
    // With the day section current, Down steps the date back one day, 29 February to 28 February,
    // and the focus stays in the picker.
    m_window->DTPInicio->setCurrentSection(QDateTimeEdit::DaySection);
    pressKey(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), m_window->DTPInicio);
    QCOMPARE(m_window->DTPInicio->date(), kToday.addDays(-1));
}

void TFOrvekTest::calendarDropsDownAtTheLeftEdge() {
    showWindow();
    // A click on the arrow at the right end drops the calendar down.
    QTest::mouseClick(m_window->DTPFinal, Qt::LeftButton, {},
                      QPoint(m_window->DTPFinal->width() - 5, m_window->DTPFinal->height() / 2));
    // The calendar's top-level window is the popup itself.
    QWidget* popup = m_window->DTPFinal->calendarWidget()->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The offscreen platform shifts a popup by its 2-pixel frame margin; a calendar aligned
    // with the right edge would start some 130 pixels further left.
    const QPoint fieldBottomLeft =
        m_window->DTPFinal->mapToGlobal(m_window->DTPFinal->rect().bottomLeft());
    // This is the distance from the field's bottom-left corner to the popup's top-left corner. The
    // bound of 4 allows the 2-pixel margin on each axis.
    const QPoint offset = popup->geometry().topLeft() - fieldBottomLeft;
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("popup offset %1,%2").arg(offset.x()).arg(offset.y())));
}

// Each row gives a display format, the keys typed and the date that must result once Tab leaves
// the field. A two-digit 25 becomes 2025, and four year digits are accepted even where the format
// shows yy.
void TFOrvekTest::typedDates_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    const QDate newYear(2024, 1, 1);
    QTest::newRow("dd/MM/yyyy, separators") << "dd/MM/yyyy"
                                            << "01/01/2024" << newYear;
    QTest::newRow("dd/MM/yyyy, digits only") << "dd/MM/yyyy"
                                             << "01012024" << newYear;
    QTest::newRow("dd/MM/yyyy, single digits") << "dd/MM/yyyy"
                                               << "1/1/2024" << newYear;
    // Today is 29 February: the 31 typed first comes back with March.
    QTest::newRow("dd/MM/yyyy, a day February lacks") << "dd/MM/yyyy"
                                                      << "31/03/2023" << QDate(2023, 3, 31);
    QTest::newRow("dd/MM/yyyy, a two-digit year") << "dd/MM/yyyy"
                                                  << "5/6/25" << QDate(2025, 6, 5);
    QTest::newRow("M/d/yy, separators") << "M/d/yy"
                                        << "01/01/2024" << newYear;
    QTest::newRow("M/d/yy, digits only") << "M/d/yy"
                                         << "01012024" << newYear;
    QTest::newRow("M/d/yy, as shown") << "M/d/yy"
                                      << "12/31/23" << QDate(2023, 12, 31);
    QTest::newRow("M/d/yy, no separator after a month that cannot go on")
        << "M/d/yy"
        << "3/7/24" << QDate(2024, 3, 7);
    QTest::newRow("yyyy-MM-dd, separators") << "yyyy-MM-dd"
                                            << "2024-01-01" << newYear;
    QTest::newRow("yyyy-MM-dd, digits only") << "yyyy-MM-dd"
                                             << "20240101" << newYear;
    QTest::newRow("yy. M. d., two-character separators") << "yy. M. d."
                                                         << "24. 1. 1." << newYear;
    QTest::newRow("dd.MM.yy, digits only") << "dd.MM.yy"
                                           << "010124" << newYear;
    QTest::newRow("d MMM yyyy, the month by its number") << "d MMM yyyy"
                                                         << "1 1 2024" << newYear;
}

void TFOrvekTest::typedDates() {
    QFETCH(QString, pattern);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    showWindow();
    m_window->DTPInicio->setDisplayFormat(pattern);
    // Focus is given with the Tab reason, as when the user tabs into the field before typing.
    m_window->DTPInicio->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), typed);
    pressKey(Qt::Key_Tab);
    // Tab both commits the typed date and moves on. DTPFinal must keep today, untouched.
    QCOMPARE(QApplication::focusWidget(), m_window->DTPFinal);
    QCOMPARE(m_window->DTPInicio->date(), date);
    QCOMPARE(m_window->DTPFinal->date(), kToday);
}

void TFOrvekTest::typedWhateverSectionIsSelected_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    const QDate ides(2024, 3, 15);
    // A whole date, with or without its separators, whichever way the picker was entered.
    for (const QString& entry : pickerEntries()) {
        const QByteArray name = entry.toUtf8();
        for (const char* typed : {"15/03/2024", "15032024", "15/3/24"})
            QTest::addRow("dd/MM/yyyy, %s, %s", name.constData(), typed)
                << "dd/MM/yyyy" << entry << typed << ides;
        QTest::addRow("M/d/yy, %s, 3/15/24", name.constData())
            << "M/d/yy" << entry << "3/15/24" << ides;
    }
    // What stays within the sections from the one selected changes those alone; today is
    // 29 February 2024.
    QTest::newRow("four digits into the year") << "dd/MM/yyyy"
                                               << "click on year"
                                               << "2023" << QDate(2023, 2, 28);
    QTest::newRow("four digits into the year, Shift+Tab") << "dd/MM/yyyy"
                                                          << "Shift+Tab"
                                                          << "2028" << QDate(2028, 2, 29);
    QTest::newRow("a month and a year") << "dd/MM/yyyy"
                                        << "click on month"
                                        << "03/2025" << QDate(2025, 3, 29);
    QTest::newRow("a month alone") << "dd/MM/yyyy"
                                   << "click on month"
                                   << "7" << QDate(2024, 7, 29);
}

void TFOrvekTest::typedWhateverSectionIsSelected() {
    QFETCH(QString, pattern);
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    showWindow();
    m_window->DTPFinal->setDisplayFormat(pattern);
    // enterFinal can fail through QTest. Returning at once keeps the typed keys from going to the
    // wrong widget.
    enterFinal(*m_window, entry);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClicks(QApplication::focusWidget(), typed);
    pressKey(Qt::Key_Tab);
    QCOMPARE(m_window->DTPFinal->date(), date);
    QCOMPARE(m_window->DTPInicio->date(), kToday);
}

// Run by the extra test entries under LC_ALL=C.UTF-8, pt_BR and en_US (see uorvek.cmake): the
// pickers show the locale's numeric short date, or day/month/four-digit year where it has none,
// and the widest date fits the field.
void TFOrvekTest::pickersShowANumericDateThatFits() {
    // Only those extra entries set it; the plain run skips this test.
    const QString format = qEnvironmentVariable("ORVEK_EXPECTED_PICKER_FORMAT");
    if (format.isEmpty())
        QSKIP("ORVEK_EXPECTED_PICKER_FORMAT is not set");
    showWindow();
    for (DatePicker* picker : {m_window->DTPInicio, m_window->DTPFinal}) {
        QCOMPARE(picker->displayFormat(), format);
        QLineEdit* text = picker->findChild<QLineEdit*>();
        // Sets a late date, then requires its text plus 4 pixels to fit inside the line edit's
        // contents. The shown text doubles as the failure message.
        picker->setDate(QDate(2088, 12, 28));
        QVERIFY2(text->fontMetrics().horizontalAdvance(text->text()) + 4 <=
                     text->contentsRect().width(),
                 qPrintable(text->text()));
    }
}

void TFOrvekTest::keysOpenTheCalendar_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Each key must open the calendar popup on the focused picker without changing its date.
    QTest::newRow("F4") << Qt::Key_F4 << Qt::KeyboardModifiers();
    QTest::newRow("Alt+Down") << Qt::Key_Down << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TFOrvekTest::keysOpenTheCalendar() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    showWindow();
    m_window->DTPFinal->setFocus(Qt::TabFocusReason);
    pressKey(key, modifiers);
    QCalendarWidget* calendar = m_window->DTPFinal->calendarWidget();
    QWidget* popup = calendar->window();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // The calendar's window is the active popup, so the keys go to it.
    QCOMPARE(QApplication::activePopupWidget(), popup);
    QCOMPARE(m_window->DTPFinal->date(), kToday);
    // The calendar has the keyboard: the next day, chosen with Enter.
    QWidget* keys = popup->focusWidget();
    QVERIFY(keys && calendar->isAncestorOf(keys));
    // Right moves the selection to 1 March 2024, and Return chooses that date.
    QTest::keyClick(keys, Qt::Key_Right);
    QTest::keyClick(keys, Qt::Key_Return);
    // The popup closes through the event loop, so the check is retried until it is hidden.
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(m_window->DTPFinal->date(), kToday.addDays(1));
    QCOMPARE(m_window->DTPInicio->date(), kToday);
}

void TFOrvekTest::buttonPicture() {
    showWindow();
    // A 36 by 18 bitmap of 16 colours holds two 18-pixel glyphs side by side: the normal one
    // starts at x 0 and the disabled one at x 18.
    const QImage glyphs(QStringLiteral(":/orvek/Executar.bmp"));
    QCOMPARE(glyphs.size(), QSize(36, 18));
    QCOMPARE(glyphs.colorCount(), 16);
    // The bottom-left pixel gives the background colour, which must come out fully transparent.
    const QRgb background = glyphs.pixel(0, 17);

    const QIcon icon = m_window->BBExecutar->icon();
    QCOMPARE(m_window->BBExecutar->iconSize(), QSize(18, 18));
    const std::pair<QIcon::Mode, int> halves[] = {{QIcon::Normal, 0}, {QIcon::Disabled, 18}};
    for (const auto& [mode, left] : halves) {
        const QImage shown =
            icon.pixmap(QSize(18, 18), mode).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(18, 18));
        int drawn = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 18; ++x) {
                const QRgb source = glyphs.pixel(left + x, y);
                // Background pixels must become alpha 0. Every other pixel must keep exactly its
                // source colour, and is counted.
                if (source == background) {
                    QCOMPARE(qAlpha(shown.pixel(x, y)), 0);
                } else {
                    QCOMPARE(shown.pixel(x, y), source);
                    ++drawn;
                }
            }
        }
        // More than 20 drawn pixels in each half rules out a blank glyph.
        QVERIFY2(drawn > 20, "the picture has a check mark");
    }

    const QIcon application = applicationIcon();
    // The application icon must offer a 32 by 32 size.
    QVERIFY(application.availableSizes().contains(QSize(32, 32)));
}

// m_data's empty database opens, so no box is asked for and both pickers take the clock's today.
void TFOrvekTest::todayAfterStart() {
    showWindow();
    QCOMPARE(m_recorder.boxes.size(), 0);
    QVERIFY(m_window->Database1->connected());
    QCOMPARE(m_window->DTPInicio->date(), kToday);
    QCOMPARE(m_window->DTPFinal->date(), kToday);
}

void TFOrvekTest::failedConnectionKeepsTheStoredDates() {
    // A path under m_data that does not exist, for Caminho to name.
    const QString missing = m_data.filePath(QStringLiteral("nao-existe"));
    m_workDir.reset(); // it puts the earlier working directory back
    // Resetting first matters. If the new WorkDir were built while the old one still existed, it
    // would record the old temporary folder as the one to restore, and restore it after that
    // folder is deleted.
    m_workDir = std::make_unique<WorkDir>(missing);
    // The engine's own message, from the same configuration.
    QString engineMessage;
    {
        // A separate TDatabase with the same driver and PATH gives the engine's message. The
        // window's box must repeat that message with a full stop added. The probe is destroyed at
        // the end of the block.
        TDatabase probe;
        probe.setDriverName(QStringLiteral("STANDARD"));
        probe.params() << QStringLiteral("PATH=") + missing;
        try {
            probe.open();
        } catch (const RuntimeError& error) {
            engineMessage = error.message();
        }
    }
    QVERIFY(!engineMessage.isEmpty());

    showWindow();
    // There must be exactly one box, an error whose caption is this test program's file name.
    QCOMPARE(m_recorder.boxes.size(), 1);
    const MessageBoxRequest box = m_recorder.boxes.front();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.caption, QStringLiteral("uorvek_test"));
    QCOMPARE(box.text, withFullStop(engineMessage));

    // The failure leaves the stored date in both pickers instead of today.
    QCOMPARE(m_window->DTPInicio->date(), kStoredDate);
    QCOMPARE(m_window->DTPFinal->date(), kStoredDate);
    QVERIFY(!m_window->Database1->connected());
    // PATH comes from Caminho, and two further parameters follow it in this order.
    QCOMPARE(m_window->Database1->params(),
             QStringList({QStringLiteral("PATH=") + missing, "DEFAULT DRIVER=PARADOX",
                          "ENABLE BCD=FALSE"}));

    // The window goes on working.
    m_window->DTPInicio->setFocus();
    pressKey(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_window->DTPFinal);
}

void TFOrvekTest::missingSettingsFileIsNamedInTheErrorBox() {
    // A folder without Vendrake.ini is current only while the window starts. The previous folder
    // comes back at once.
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(empty.path());
    showWindow();
    QDir::setCurrent(previous);

    // The expected text names the folder by its canonical path, with links in the temporary path
    // resolved.
    const QString message =
        QStringLiteral("The database directory C:\\Sistemas\\Dados does not exist.\nThere is "
                       "no Vendrake.ini in %1, so the defaults apply: Tipo=Standard, "
                       "Caminho=C:\\Sistemas\\Dados.")
            .arg(QDir(empty.path()).canonicalPath());
    QCOMPARE(m_recorder.boxes.size(), 1);
    QCOMPARE(m_recorder.boxes.front().icon, QMessageBox::Critical);
    QCOMPARE(m_recorder.boxes.front().text, message);
    QCOMPARE(m_window->DTPInicio->date(), kStoredDate);

    // A run pressed for afterwards fails on the same defaults, and says so again.
    QDir::setCurrent(empty.path());
    QTest::mouseClick(m_window->BBExecutar, Qt::LeftButton);
    QDir::setCurrent(previous);
    // Pressing the button yields a second box, identical to the first.
    QCOMPARE(m_recorder.boxes.size(), 2);
    QCOMPARE(m_recorder.boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(m_recorder.boxes[1].text, message);
}

// Tipo=standard in lower case does not match the Standard profile. The window first warns about
// it, then fails on the working folder.
void TFOrvekTest::unknownTipoIsWarnedAboutAtStart() {
    QTemporaryDir work;
    QFile ini(QDir(work.path()).filePath(QStringLiteral("Vendrake.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Caminho still names m_data, yet the messages speak of the working folder, because the
    // unmatched Tipo leaves the profile with no parameters.
    ini.write("[BDados]\r\nTipo=standard\r\nCaminho=" + m_data.path().toUtf8() + "\r\n");
    ini.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    showWindow();
    QDir::setCurrent(previous);

    const QString folder = QDir(work.path()).canonicalPath();
    // Two boxes in order: the warning about Tipo, then the error about the database file the
    // working folder lacks.
    QCOMPARE(m_recorder.boxes.size(), 2);
    QCOMPARE(m_recorder.boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(m_recorder.boxes[0].text,
             QStringLiteral("Tipo=standard in %1/Vendrake.ini is none of Standard, Interbase and "
                            "MSSQL (letter case counts), so the Standard profile applies with no "
                            "parameters: the database in the working folder, %1.")
                 .arg(folder));
    // The working folder holds no database, and the settings are at fault: no advice to create
    // one there.
    QCOMPARE(m_recorder.boxes[1].icon, QMessageBox::Critical);
    QCOMPARE(m_recorder.boxes[1].text,
             QStringLiteral("The database file %1/Confeccao.db does not exist, nor the Paradox "
                            "table BR_REDUCAOZ.DB beside it: the working folder was used because "
                            "Tipo in Vendrake.ini names none of Standard, Interbase and MSSQL "
                            "(letter case counts). Correct Tipo rather than create a database "
                            "here.")
                 .arg(folder));
}

QTEST_MAIN(TFOrvekTest)
#include "uorvek_test.moc"
