#include "UOrvek.h"

#include "AppTitle.h"
#include "Artwork.h"
#include "DatePicker.h"
#include "Display.h"
#include "advice/ConnectionAdvice.h"
#include "components/ContarRegistro.h"
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/ExportRun.h"
#include "export/Interrupted.h"
#include "export/RegionalSettings.h"
#include "export/StopSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

// The outer size includes the frame, as it does on Windows.
constexpr QSize kOuterSize(219, 125);
const QDate kStoredDate(2006, 3, 19);

template <class T>
T* named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// Often enough for a count that visibly moves and for the desktop to see a live window; seldom
// enough to cost the run nothing worth measuring.
constexpr qint64 kFeedbackIntervalMs = 50;

// The application-wide cursor: the hourglass from the start of a run, then an explicit arrow for
// every window on every way out, not the neutral setting under which each control shows its own.
// One cursor is kept set, replaced rather than stacked, so runs do not pile cursors up.
class RunCursor final {
public:
    RunCursor() { set(Qt::WaitCursor); }
    ~RunCursor() { set(Qt::ArrowCursor); }
    RunCursor(const RunCursor&) = delete;
    RunCursor& operator=(const RunCursor&) = delete;

private:
    static void set(Qt::CursorShape shape) {
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(shape);
        else
            QApplication::setOverrideCursor(shape);
    }
};

// The user's input, kept from every window of the program for as long as a run lasts: the run
// answers the window system, so that a request to close the window reaches it, but a key or a
// click must not act in the middle of the run. (Qt's flag that holds input back until later holds
// the window system's close requests back with it, and later the completion message, being
// modal, would refuse them.)
class HeldInput final : public QObject {
public:
    HeldInput() { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldInput() override { QCoreApplication::instance()->removeEventFilter(this); }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::NativeGesture:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

// Marks a run in progress for as long as it lasts, however it ends.
class RunningFlag final {
public:
    explicit RunningFlag(bool& running) : m_running(running) { m_running = true; }
    ~RunningFlag() { m_running = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& m_running;
};

} // namespace

TFOrvek::TFOrvek(TFOrvekEnvironment environment, QWidget* parent)
    : QWidget(parent), Label1(named(new QLabel(QStringLiteral("Inicial"), this), "Label1")),
      Label2(named(new QLabel(QStringLiteral("Final"), this), "Label2")),
      DTPInicio(named(new DatePicker(kStoredDate, this), "DTPInicio")),
      DTPFinal(named(new DatePicker(kStoredDate, this), "DTPFinal")),
      BBExecutar(named(new QPushButton(QStringLiteral("Executar processo"), this), "BBExecutar")),
      Database1(named(new TDatabase(this), "Database1")),
      QOrvekMestre(named(new TQuery(this), "QOrvekMestre")),
      QOrvekAnalitico(named(new TQuery(this), "QOrvekAnalitico")),
      ContarRegistro(named(new TContarRegistro(this), "ContarRegistro")),
      m_environment(std::move(environment)) {
    setObjectName(QStringLiteral("FOrvek"));
    setWindowTitle(QStringLiteral("Orvek   v5"));
    resize(kOuterSize);

    // "MS Sans Serif" at 8 points on a 96 dpi screen: the system substitutes a font it has.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);

    // Pixel positions without a layout: resizing the window leaves the controls where they are.
    Label1->setGeometry(8, 4, 27, 13);
    Label2->setGeometry(106, 4, 22, 13);
    // A label sizes itself to its text; the stored widths fit "MS Sans Serif", and a wider
    // substitute must not cut the text off.
    for (QLabel* label : {Label1, Label2})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());
    DTPInicio->setGeometry(8, 20, 88, 21);
    DTPFinal->setGeometry(106, 20, 88, 21);
    BBExecutar->setGeometry(8, 53, 186, 22);
    BBExecutar->setIcon(executarGlyph());
    BBExecutar->setIconSize(QSize(18, 18));
    // Outside a dialog a Qt button ignores Enter; a Windows button is pressed by it.
    BBExecutar->setAutoDefault(true);
    setTabOrder(DTPInicio, DTPFinal);
    setTabOrder(DTPFinal, BBExecutar);

    DTPInicio->installEventFilter(this);
    DTPFinal->installEventFilter(this);
    connect(BBExecutar, &QPushButton::clicked, this, &TFOrvek::BBExecutarClick);

    configureExportComponents({*Database1, *QOrvekMestre, *QOrvekAnalitico, *ContarRegistro});

    runHandler([this] { FormCreate(); });
}

TFOrvek::~TFOrvek() {
    // Queries go before the connection they read from; Qt would release children in the order
    // they were made.
    delete QOrvekAnalitico;
    delete QOrvekMestre;
}

void TFOrvek::FormCreate() {
    m_target = resolveConnectionTarget(settingsFilePath());
    applyConnectionTarget(*Database1, m_target);
    // Applied as it is, but said: the working folder it leads to is seldom the shop's database.
    const QString warning = unknownTipoWarning(m_target);
    if (!warning.isEmpty())
        m_environment.showMessageBox(nullptr, {QMessageBox::Warning, applicationTitle(), warning});
    try {
        Database1->open();
    } catch (const RuntimeError& error) {
        if (m_target.settingsFileFound)
            throw;
        // The engine's sentence keeps the full stop the error box would have given it.
        throw RuntimeError(withFullStop(messageWithAdvice(error, m_target)) + u'\n' +
                           missingSettingsFileNote(m_target));
    }
    const QDate today = m_environment.today();
    DTPInicio->setDate(today);
    DTPFinal->setDate(today);
}

void TFOrvek::BBExecutarClick() {
    // A click held back while a run went on must not start another inside it.
    if (m_running)
        return;
    // The export run goes inside runHandler, so that its failures reach the error box.
    runHandler([this] {
        try {
            exportRun();
        } catch (const Interrupted&) {
            throw;
        } catch (const RuntimeError& error) {
            throw RuntimeError(withRunAdvice(error));
        }
    });
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

void TFOrvek::exportRun() {
    const QDate inicio = DTPInicio->date();
    const QDate final = DTPFinal->date();
    // The host's settings as they are now: a change made since the last run applies.
    const RegionalSettings settings = m_environment.regionalSettings();
    ExportReport report;
    {
        const RunningFlag running(m_running);
        const RunCursor cursor;
        const HeldInput heldInput;
        m_sinceFeedback.invalidate();
        ExportHooks hooks;
        hooks.progress = [this](qint32 contador) { showProgress(contador); };
        hooks.interrupted = [this] { return m_environment.stopSignal() != 0; };
        // While another run on the database holds it, the button says so; the caption it had
        // comes back if this run then finds nothing to count.
        const QString captionBefore = BBExecutar->text();
        const QString waitingCaption = tr("Waiting for another run...");
        const auto restoreCaption = qScopeGuard([&] {
            if (BBExecutar->text() == waitingCaption)
                BBExecutar->setText(captionBefore);
        });
        hooks.waiting = [&](std::chrono::milliseconds elapsed) {
            if (elapsed.count() == 0)
                BBExecutar->setText(waitingCaption);
            BBExecutar->repaint();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        std::exception_ptr failure;
        try {
            report = runExport({*Database1, *QOrvekMestre, *QOrvekAnalitico, *ContarRegistro},
                               inicio, final, settings, hooks);
        } catch (...) {
            failure = std::current_exception();
        }
        // A close requested since the run last answered the window system is taken now, while
        // it is still kept for the run's end.
        QCoreApplication::processEvents();
        if (failure)
            std::rethrow_exception(failure);
    }
    // A stop signal that came after the run's last row: the run is whole, and the program ends
    // without a box waiting for a user.
    if (const int signal = m_environment.stopSignal(); signal != 0) {
        QCoreApplication::exit(StopSignals::exitStatus(signal));
        return;
    }
    // Centred on the screen, not on the window, with every window of the program disabled. A run
    // that left a day and printer out must not read as a success: the shop would file it.
    m_environment.showMessageBox(
        nullptr, report.complete()
                     ? MessageBoxRequest{QMessageBox::NoIcon, applicationTitle(),
                                         QStringLiteral("Processo realizado com sucesso.")}
                     : incompleteRunBox(report, settings));
}

QString TFOrvek::withRunAdvice(const RuntimeError& error) const {
    QString text = messageWithAdvice(error, m_target);
    // The defaults name a Windows folder: a run that fails on them says where the settings
    // were looked for.
    const QString note = missingSettingsFileNote(m_target);
    if (!m_target.settingsFileFound && !text.contains(note))
        text = withFullStop(text) + u'\n' + note;
    const QString hint = decimalPointHint(m_environment.regionalSettings(), {error.message()});
    if (!hint.isEmpty())
        text = withFullStop(text) + u'\n' + hint;
    return text;
}

void TFOrvek::stopRequested(int signal) {
    // A run in progress checks the signal itself, and ends the program when it has ended.
    if (m_running)
        return;
    QCoreApplication::exit(StopSignals::exitStatus(signal));
}

void TFOrvek::showProgress(qint32 contador) {
    BBExecutar->setText(QStringLiteral("Executar processo (") + QString::number(contador) +
                        QLatin1Char(')'));
    if (m_sinceFeedback.isValid() && m_sinceFeedback.elapsed() < kFeedbackIntervalMs)
        return;
    BBExecutar->repaint();
    // Paints, window-system requests and timers go on; mouse and keys are held off (HeldInput).
    QCoreApplication::processEvents();
    m_sinceFeedback.start();
}

void TFOrvek::closeEvent(QCloseEvent* event) {
    if (m_running) {
        m_closePending = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFOrvek::FormKeyPress(QWidget* sender, QChar& key) {
    if (key != QChar(13))
        return;
    key = QChar(0);
    if (QWidget* next = nextTabStop(sender))
        next->setFocus(Qt::TabFocusReason);
}

bool TFOrvek::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_outerSizePending) {
        QMetaObject::invokeMethod(this, &TFOrvek::fitOuterSize, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::KeyPress && (watched == DTPInicio || watched == DTPFinal)) {
        const int code = static_cast<QKeyEvent*>(event)->key();
        if (code == Qt::Key_Return || code == Qt::Key_Enter) {
            QChar key(13);
            runHandler([&] { FormKeyPress(static_cast<QWidget*>(watched), key); });
            return key.isNull();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFOrvek::runHandler(const std::function<void()>& handler) {
    QString message;
    try {
        handler();
        return;
    } catch (const Interrupted& error) {
        // The program was asked to end: no box to wait for, the message on standard error.
        std::fprintf(stderr, "%s: %s\n", qPrintable(applicationTitle()),
                     qPrintable(error.message()));
        QCoreApplication::exit(StopSignals::exitStatus(m_environment.stopSignal()));
        return;
    } catch (const RuntimeError& error) {
        message = messageWithAdvice(error, m_target);
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    // Before the window is shown the box stands alone, as at program start on Windows.
    m_environment.showMessageBox(isVisible() ? this : nullptr, errorBox(message));
}

QWidget* TFOrvek::nextTabStop(QWidget* after) const {
    for (QWidget* candidate = after->nextInFocusChain(); candidate && candidate != after;
         candidate = candidate->nextInFocusChain()) {
        // The focus chain also holds the parts inside a control and the window itself.
        if (candidate == this || !isAncestorOf(candidate) || after->isAncestorOf(candidate) ||
            candidate->focusProxy())
            continue;
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() &&
            candidate->isVisibleTo(this))
            return candidate;
    }
    return nullptr;
}

void TFOrvek::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The window system frames the window after it is shown, and exposes it once framed.
    windowHandle()->removeEventFilter(this);
    windowHandle()->installEventFilter(this);
    m_outerSizePending = true;
    move(centredFramePosition());
    fitOuterSize();
}

QPoint TFOrvek::centredFramePosition() const {
    return centredOnScreen(screen(), kOuterSize);
}

// The frame's size is known only once the window system has framed the shown window, so the
// client area is fitted then, once per showing: later the user's own resizing stands. Where the
// platform reports no frame, the client area keeps the outer size.
void TFOrvek::fitOuterSize() {
    if (!m_outerSizePending || !isVisible())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    m_outerSizePending = false;
    resize(kOuterSize.shrunkBy(frame));
    // QWidget keeps the frame's size from its last move; the native window knows it now.
    windowHandle()->setFramePosition(centredFramePosition());
}
