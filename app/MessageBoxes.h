// The program's message boxes: what each one shows, and the one function that shows them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
struct ExportReport;
struct RegionalSettings;

struct MessageBoxRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
};

// Shows a box and returns when the user has closed it. The window takes one as a dependency, so
// tests can record the boxes instead of blocking on a modal dialog.
using MessageBoxPresenter = std::function<void(QWidget* parent, const MessageBoxRequest& box)>;

// The system's modal message box with a single OK button, its frame centred on the screen; the
// parent only owns it.
void execMessageBox(QWidget* parent, const MessageBoxRequest& box);

// The message with a full stop added when the code of its last character is above that of the
// full stop: after a letter, a digit, a colon or a question mark, but not after ".", ")", ",",
// "!" or a blank. An empty message stays empty: a lone full stop would tell the user nothing.
QString withFullStop(const QString& message);

// The error box for a failure that left a handler: a stop icon, the application title as
// caption and the failure's message with its full stop.
MessageBoxRequest errorBox(const QString& message);

// The end of a run that left days and printers out: a warning icon, the application title as
// caption, "Processo concluído com pendências." and then the rows each table received, how many
// days and printers were left out, the items that kept them out (day by settings with a
// four-digit year, printer, item name, reason; the first 20, then how many more) and what to do
// next.
MessageBoxRequest incompleteRunBox(const ExportReport& report, const RegionalSettings& settings);

// When reasons (refused values' messages) show amounts written with a decimal comma that
// settings could not read (rates, which end a run), the sentence naming the regional settings
// to start the window under; else an empty text.
QString decimalPointHint(const RegionalSettings& settings, const QStringList& reasons);
