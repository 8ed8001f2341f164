#include "MessageBoxes.h"

#include "AppTitle.h"
#include "Display.h"
#include "export/ExportReport.h"
#include "export/RegionalSettings.h"
#include "export/ValueText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>

namespace {

// A message box centred on the screen, as Windows places one, whatever its parent. Qt would
// centre the box on its parent, and before the box has taken its final size or been framed.
class ScreenCentredBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // The box takes its final size here.
        QMessageBox::showEvent(event);
        if (event->spontaneous())
            return;
        move(centredOnScreen(screen(), frameGeometry().size()));
        m_framePending = true;
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }

    // Once the window system has framed the box it is centred again by its real frame. Where the
    // platform reports no frame, the first placement stands.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_framePending && watched == windowHandle() && event->type() == QEvent::Expose) {
            const QMargins frame = windowHandle()->frameMargins();
            if (!frame.isNull()) {
                m_framePending = false;
                windowHandle()->setFramePosition(centredOnScreen(screen(), size().grownBy(frame)));
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    bool m_framePending = false;
};

} // namespace

void execMessageBox(QWidget* parent, const MessageBoxRequest& box) {
    ScreenCentredBox dialog(box.icon, box.caption, box.text, QMessageBox::Ok, parent);
    dialog.exec();
}

QString withFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

MessageBoxRequest errorBox(const QString& message) {
    return {QMessageBox::Critical, applicationTitle(), withFullStop(message)};
}

MessageBoxRequest incompleteRunBox(const ExportReport& report, const RegionalSettings& settings) {
    // A box taller than the screen hides its OK button: the rest is only counted.
    constexpr qsizetype kItemsShown = 20;
    QStringList lines;
    lines.append(QStringLiteral("Processo concluído com pendências."));
    lines.append(QString());
    lines.append(QCoreApplication::translate("MessageBoxes",
                                             "OrvekMestre received %1 row(s) and OrvekAnalitico "
                                             "%2 row(s).")
                     .arg(report.masterRows)
                     .arg(report.analyticRows));
    lines.append(QCoreApplication::translate("MessageBoxes",
                                             "%n day(s) and printer(s) were left out whole, "
                                             "because of these items:",
                                             nullptr, int(report.leftOut.size())));
    const qsizetype shown = std::min(kItemsShown, qsizetype(report.skipped.size()));
    for (qsizetype i = 0; i < shown; ++i) {
        const SkippedItem& item = report.skipped[size_t(i)];
        lines.append(
            QStringLiteral("%1  %2  %3: %4")
                .arg(dayInSentence(item.day, settings), item.serial, item.descricao, item.reason));
    }
    if (qsizetype(report.skipped.size()) > shown)
        lines.append(QCoreApplication::translate("MessageBoxes", "... and %n more item(s).",
                                                 nullptr,
                                                 int(qsizetype(report.skipped.size()) - shown)));
    lines.append(QString());
    lines.append(QCoreApplication::translate(
        "MessageBoxes", "Correct these items in BR_ITENS_RZ and run the same range again: the "
                        "days and printers left out are then summarised in full."));
    return {QMessageBox::Warning, applicationTitle(), lines.join(u'\n')};
}

QString decimalPointHint(const RegionalSettings& settings, const QStringList& reasons) {
    if (!decimalCommaRefused(settings, reasons))
        return {};
    return QCoreApplication::translate(
               "MessageBoxes",
               "These regional settings read numbers with a decimal point ('%1'), so amounts "
               "written as '12,00' are refused. Start the program under Brazilian settings: "
               "env LC_ALL=pt_BR.UTF-8 Orvek")
        .arg(settings.decimalSeparator);
}
