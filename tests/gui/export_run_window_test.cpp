// The export run from the window's button: the running count in its caption, the cursor, the
// completion message, the error box, a close asked for while a run goes on, a stop signal, and
// another run holding the database.
#include "AppTitle.h"
#include "DatePicker.h"
#include "PickerEntry.h"
#include "UOrvek.h"
#include "db/Backend.h"
#include "db/Database.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <qpa/qwindowsysteminterface.h>

namespace {

// A box the window asked to show, with what surrounded it at that moment.
struct ShownBox {
    MessageBoxRequest box;
    bool centredOnTheScreen; // no parent window
    Qt::CursorShape cursor;
};

Qt::CursorShape overrideShape() {
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                          : Qt::BitmapCursor; // none: each control's own
}

MessageBoxRequest completion() {
    return {QMessageBox::NoIcon, applicationTitle(),
            QStringLiteral("Processo realizado com sucesso.")};
}

} // namespace

class ExportRunWindowTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void countsInTheCaptionAndReportsSuccess();
    void aTypedDateIsTheDayTheRunUses_data();
    void aTypedDateIsTheDayTheRunUses();
    void runThatLeftADayOutEndsWithAWarningNotSuccess();
    void failedRunTidiesUpThenShowsTheErrorBox();
    void amountsRefusedForADecimalPointSayWhichSettingsToRunUnder();
    void daysLeftOutAreWrittenWithFourDigitYears();
    void closeDuringARunWaitsForItsEnd_data();
    void closeDuringARunWaitsForItsEnd();
    void pressDuringARunStartsNoSecondRun();
    void stopSignalEndsTheRunWithoutABox();
    void waitsForAnotherRunSayingSoInTheCaption();

private:
    // Three reductions, with five items the analytic pass selects; one register number may be
    // broken.
    void fillMarch(const QString& thirdRegister = QStringLiteral("3"));
    void showWindow();
    void press() { QTest::mouseClick(m_window->BBExecutar, Qt::LeftButton); }
    qsizetype rows(const QString& table) {
        return qsizetype(m_data->rows(QStringLiteral("SELECT * FROM ") + table).size());
    }

    std::unique_ptr<TestDatabase> m_data;
    QTemporaryDir m_workDir;
    QString m_previousDir;
    QList<ShownBox> m_boxes;
    int m_stopSignal = 0;
    RegionalSettings m_regionalSettings;
    std::unique_ptr<TFOrvek> m_window;
};

void ExportRunWindowTest::init() {
    m_data = std::make_unique<TestDatabase>(TestBackend::Sqlite);
    QFile ini(m_workDir.filePath(QStringLiteral("Vendrake.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(("[BDados]\r\nTipo=" + m_data->settings().tipo +
               "\r\nCaminho=" + m_data->settings().caminho + "\r\n")
                  .toUtf8());
    ini.close();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_workDir.path());
    m_boxes.clear();
    m_stopSignal = 0;
    m_regionalSettings = regionalSettingsOf(QLocale(QStringLiteral("pt_BR")));
}

void ExportRunWindowTest::cleanup() {
    m_window.reset();
    m_data.reset();
    QDir::setCurrent(m_previousDir);
    QApplication::restoreOverrideCursor();
}

void ExportRunWindowTest::fillMarch(const QString& thirdRegister) {
    const QStringList serials = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList registers = {QStringLiteral("1"), QStringLiteral("2"), thirdRegister};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_data->exec(
            QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('2024-03-0%1', '%2', '%3', 1, 9, 'M')")
                .arg(i + 1)
                .arg(serials[i], registers[i])));
    }
    QVERIFY(m_data->exec(
        {"INSERT INTO BR_ITENS_RZ VALUES ('2024-03-01', 'A', 'ICMS 18,00%', '18,00', '1,00')",
         "INSERT INTO BR_ITENS_RZ VALUES ('2024-03-01', 'A', 'ISENTO ICMS', 'I', '2,00')",
         "INSERT INTO BR_ITENS_RZ VALUES ('2024-03-02', 'B', '4. DESCONTO ICMS', '', '3,00')",
         "INSERT INTO BR_ITENS_RZ VALUES ('2024-03-03', 'C', 'ICMS 7,00%', '7,00', '4,00')",
         "INSERT INTO BR_ITENS_RZ VALUES ('2024-03-03', 'C', 'ICMS 12,00%', '12,00', '5,00')"}));
}

void ExportRunWindowTest::showWindow() {
    TFOrvekEnvironment environment;
    environment.today = [] { return QDate(2024, 3, 31); };
    environment.showMessageBox = [this](QWidget* parent, const MessageBoxRequest& box) {
        m_boxes.append({box, parent == nullptr, overrideShape()});
    };
    environment.stopSignal = [this] { return m_stopSignal; };
    environment.regionalSettings = [this] { return m_regionalSettings; };
    m_window = std::make_unique<TFOrvek>(environment);
    m_window->DTPInicio->setDate(QDate(2024, 3, 1));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_boxes.size(), 0); // the connection opened
}

void ExportRunWindowTest::countsInTheCaptionAndReportsSuccess() {
    fillMarch();
    showWindow();
    press();
    QCOMPARE(m_window->BBExecutar->text(), QStringLiteral("Executar processo (8)"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.icon, completion().icon);
    QCOMPARE(m_boxes[0].box.caption, completion().caption);
    QCOMPARE(m_boxes[0].box.text, completion().text);
    QVERIFY(m_boxes[0].centredOnTheScreen);
    QCOMPARE(m_boxes[0].cursor, Qt::ArrowCursor);
    QCOMPARE(overrideShape(), Qt::ArrowCursor);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 5);

    // Nothing new: the caption keeps the last run's count, and the run still reports success.
    press();
    QCOMPARE(m_window->BBExecutar->text(), QStringLiteral("Executar processo (8)"));
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes[1].box.text, completion().text);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
}

void ExportRunWindowTest::aTypedDateIsTheDayTheRunUses_data() {
    QTest::addColumn<QString>("entry");
    for (const QString& entry : pickerEntries())
        QTest::newRow(entry.toUtf8().constData()) << entry;
}

// 02/03/2024 typed into the last day, whichever way the keyboard came into it and whatever
// part of the day (31/03/2024) was selected: the run goes over 1 and 2 March, no more.
void ExportRunWindowTest::aTypedDateIsTheDayTheRunUses() {
    QFETCH(QString, entry);
    fillMarch();
    showWindow();
    for (DatePicker* picker : {m_window->DTPInicio, m_window->DTPFinal})
        picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    enterFinal(*m_window, entry);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("02/03/2024"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_window->BBExecutar);
    QTest::keyClick(m_window->BBExecutar, Qt::Key_Return);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.text, completion().text);
    QStringList written;
    for (const QStringList& row :
         m_data->rows(QStringLiteral("SELECT Emissao, Serie FROM OrvekMestre ORDER BY 1")))
        written.append(row.join(u' '));
    QCOMPARE(written, QStringList({"2024-03-01 A", "2024-03-02 B"}));
}

void ExportRunWindowTest::runThatLeftADayOutEndsWithAWarningNotSuccess() {
    fillMarch();
    // C's day gets two items that cannot be written, and 21 more for the list's limit on B's.
    QVERIFY(m_data->exec("INSERT INTO BR_ITENS_RZ VALUES ('2024-03-03', 'C', 'ICMS 4,00%', "
                         "'4,00', 'x')"));
    QStringList items;
    for (int i = 1; i <= 21; ++i)
        items.append(QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('2024-03-02', 'B', 'ICMS "
                                    "%1', '18,00', '')")
                         .arg(i, 2, 10, QLatin1Char('0')));
    QVERIFY(m_data->exec(items));
    showWindow();
    press();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.icon, QMessageBox::Warning);
    QCOMPARE(m_boxes[0].box.caption, applicationTitle());
    QStringList expected = {
        QStringLiteral("Processo concluído com pendências."),
        QString(),
        QStringLiteral("OrvekMestre received 3 row(s) and OrvekAnalitico 2 row(s)."),
        QStringLiteral("2 day(s) and printer(s) were left out whole, because of these items:"),
    };
    // The source query asks for no order: compare the listed items as a set of lines.
    const QStringList shown = m_boxes[0].box.text.split(u'\n');
    QCOMPARE(shown.mid(0, 4), expected);
    QCOMPARE(shown.size(), 4 + 20 + 3);
    QCOMPARE(shown[24], QStringLiteral("... and 2 more item(s)."));
    QCOMPARE(shown[25], QString());
    QCOMPARE(shown[26], QStringLiteral("Correct these items in BR_ITENS_RZ and run the same range "
                                       "again: the days and printers left out are then "
                                       "summarised in full."));
    for (const QString& line : shown.mid(4, 20))
        QVERIFY2(line.startsWith(QStringLiteral("02/03/2024  B  ICMS ")) ||
                     line == QStringLiteral("03/03/2024  C  ICMS 4,00%: column Valor: 'x' is not "
                                            "a valid floating point value"),
                 qPrintable(line));
    QVERIFY(m_boxes[0].centredOnTheScreen);
    QCOMPARE(m_boxes[0].cursor, Qt::ArrowCursor);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
    // A's two items; B's day and C's are left out whole.
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 2);
}

void ExportRunWindowTest::failedRunTidiesUpThenShowsTheErrorBox() {
    fillMarch(QStringLiteral("3x"));
    showWindow();
    press();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.icon, QMessageBox::Critical);
    QCOMPARE(m_boxes[0].box.caption, applicationTitle());
    QCOMPARE(m_boxes[0].box.text,
             QStringLiteral("Z reduction of 2024-03-03, printer 'C', column N_CAIXA: '3x' is not "
                            "a valid integer value."));
    QCOMPARE(m_boxes[0].cursor, Qt::ArrowCursor);
    // The caption shows the rows handled before the failure, and those rows stay.
    const qsizetype written = rows(QStringLiteral("OrvekMestre"));
    QCOMPARE(m_window->BBExecutar->text(),
             written == 0 ? QStringLiteral("Executar processo")
                          : QStringLiteral("Executar processo (%1)").arg(written));
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 0);

    // The window goes on working: once the data is mended, the next run does the rest.
    QVERIFY(m_data->exec("UPDATE BR_REDUCAOZ SET N_CAIXA = '3' WHERE SERIAL = 'C'"));
    press();
    QCOMPARE(m_boxes.size(), 2);
    QCOMPARE(m_boxes[1].box.text, completion().text);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 5);
}

void ExportRunWindowTest::amountsRefusedForADecimalPointSayWhichSettingsToRunUnder() {
    fillMarch();
    m_regionalSettings = regionalSettingsOf(QLocale(QStringLiteral("en_US")));
    showWindow();
    press();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.icon, QMessageBox::Critical);
    // A rate written 18,00 ends the run.
    const QStringList lines = m_boxes[0].box.text.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral(" is not a valid floating point value.")),
             qPrintable(lines[0]));
    QCOMPARE(lines[1],
             QStringLiteral("These regional settings read numbers with a decimal point ('.'), so "
                            "amounts written as '12,00' are refused. Start the program under "
                            "Brazilian settings: env LC_ALL=pt_BR.UTF-8 Orvek."));
}

// Under month-first settings with a two-digit year, the days a run left out are still written
// with their century.
void ExportRunWindowTest::daysLeftOutAreWrittenWithFourDigitYears() {
    fillMarch();
    QVERIFY(m_data->exec({"DELETE FROM BR_ITENS_RZ WHERE Descricao LIKE 'ICMS %'",
                          "UPDATE BR_ITENS_RZ SET Valor = 'x' WHERE Descricao = "
                          "'4. DESCONTO ICMS'"}));
    m_regionalSettings = regionalSettingsOf(QLocale(QStringLiteral("en_US")));
    showWindow();
    press();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.icon, QMessageBox::Warning);
    QCOMPARE(m_boxes[0].box.text.split(u'\n').at(4),
             QStringLiteral("3/2/2024  B  4. DESCONTO ICMS: column Valor: 'x' is not a valid "
                            "floating point value"));
}

void ExportRunWindowTest::closeDuringARunWaitsForItsEnd_data() {
    QTest::addColumn<bool>("fromTheWindowSystem");
    QTest::newRow("close()") << false;
    // The frame's close button: the window system queues the request with the user's input.
    QTest::newRow("the window system's request") << true;
}

void ExportRunWindowTest::closeDuringARunWaitsForItsEnd() {
    QFETCH(bool, fromTheWindowSystem);
    fillMarch();
    showWindow();
    // Asked for while the run answers the window system: the first time it does so is right
    // after the first row.
    QString captionWhenClosed;
    bool openAfterClose = false;
    QTimer::singleShot(0, m_window.get(), [&] {
        captionWhenClosed = m_window->BBExecutar->text();
        if (fromTheWindowSystem)
            QWindowSystemInterface::handleCloseEvent(m_window->windowHandle());
        else
            m_window->close();
        openAfterClose = m_window->isVisible();
    });
    press();
    QCOMPARE(captionWhenClosed, QStringLiteral("Executar processo (1)"));
    QVERIFY(openAfterClose);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 5);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.text, completion().text);
    // Closed once the run has ended.
    QVERIFY(!m_window->isVisible());
}

void ExportRunWindowTest::pressDuringARunStartsNoSecondRun() {
    fillMarch();
    showWindow();
    // A press that reaches the button while the run answers the window system must not start a
    // run inside the run: the rows would be counted twice and the source queries reopened.
    QString captionAfterPress;
    QTimer::singleShot(0, m_window.get(), [&] {
        press();
        captionAfterPress = m_window->BBExecutar->text();
    });
    press();
    QCOMPARE(captionAfterPress, QStringLiteral("Executar processo (1)"));
    QCOMPARE(m_window->BBExecutar->text(), QStringLiteral("Executar processo (8)"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.text, completion().text);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 5);
}

void ExportRunWindowTest::stopSignalEndsTheRunWithoutABox() {
    fillMarch();
    showWindow();
    // Arrives while the run answers the window system, right after its first row.
    QTimer::singleShot(0, m_window.get(), [this] { m_stopSignal = SIGINT; });
    press();
    // The program is ending: no box waits for a user, and the run ended as a failed run ends.
    QCOMPARE(m_boxes.size(), 0);
    QCOMPARE(overrideShape(), Qt::ArrowCursor);
    // The rows sent with the first one in its batch are kept with it, and the count says so.
    const qsizetype written = rows(QStringLiteral("OrvekMestre"));
    QVERIFY(written >= 1);
    QCOMPARE(m_window->BBExecutar->text(), QStringLiteral("Executar processo (%1)").arg(written));
    QCOMPARE(rows(QStringLiteral("OrvekAnalitico")), 0);
}

void ExportRunWindowTest::waitsForAnotherRunSayingSoInTheCaption() {
    fillMarch();
    showWindow();
    // Another run's lock, held on a connection of its own.
    TDatabase other;
    other.setDatabaseName(QStringLiteral("Outra"));
    applyConnectionProfile(other, m_data->settings());
    other.open();
    std::unique_ptr<RunLock> lock = other.backend().lockRun({});
    QString captionWhileWaiting;
    QTimer::singleShot(500, m_window.get(), [&] {
        captionWhileWaiting = m_window->BBExecutar->text();
        lock.reset();
    });
    press();
    QCOMPARE(captionWhileWaiting, QStringLiteral("Waiting for another run..."));
    QCOMPARE(m_window->BBExecutar->text(), QStringLiteral("Executar processo (8)"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].box.text, completion().text);
    QCOMPARE(rows(QStringLiteral("OrvekMestre")), 3);
}

// The run writes by the host's regional settings, and the data here is Brazilian: the host is
// made Brazilian before anything reads its locale. LC_* would win over LANG.
int main(int argc, char* argv[]) {
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC"})
        qunsetenv(name);
    qputenv("LANG", "pt_BR.UTF-8");
    QApplication application(argc, argv);
    ExportRunWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "export_run_window_test.moc"
