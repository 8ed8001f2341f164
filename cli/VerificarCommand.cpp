/*
 * Checks a range of days and reports what it finds on standard output as a table, as plain lines
 * or as JSON. runVerificarCommand reads the verification data through the opened connection, runs
 * verify over it, moves findings ahead of notes, and takes the exit status from the findings
 * alone. cells turns one entry into five printable cells; table pads these into aligned columns
 * and lines joins them into one sentence. jsonOf gives the values unescaped, since the JSON
 * encoder quotes them itself.
 */
#include "VerificarCommand.h"

#include "CommandComponents.h"
#include "Console.h"
#include "export/Verification.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>

namespace {

// Exists only so that Verificar::tr gives the table headings the same "Verificar" translation
// context the other strings here use.
class Verificar final {
    Q_DECLARE_TR_FUNCTIONS(Verificar)
};

QString dayText(QDate day) {
    return day.toString(Qt::ISODate);
}

// The five cells of a finding, database text made safe to print.
std::array<QString, 5> cells(const Finding& finding) {
    QString check = checkName(finding.check);
    // Notes are marked only in the text outputs; JSON tells them apart by putting them in a
    // separate list.
    if (finding.note)
        check = QCoreApplication::translate("Verificar", "%1 (note)").arg(check);
    // Printer, expected and found come from the database and may hold control characters, so they
    // are escaped; the day and the check name are produced by the program and left as they are.
    return {dayText(finding.day), escapeControlCharacters(finding.printer), check,
            escapeControlCharacters(finding.expected), escapeControlCharacters(finding.found)};
}

QString table(const std::vector<Finding>& findings) {
    std::array<QString, 5> head = {Verificar::tr("Day"), Verificar::tr("Printer"),
                                   Verificar::tr("Check"), Verificar::tr("Expected"),
                                   Verificar::tr("Found")};
    // Widths start at zero and grow to the longest cell of each column, heading included.
    std::array<qsizetype, 5> widths{};
    std::vector<std::array<QString, 5>> rows{head};
    for (const Finding& finding : findings)
        rows.push_back(cells(finding));
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    QString text;
    for (const auto& row : rows) {
        QString line;
        for (std::size_t i = 0; i < row.size(); ++i)
            line += (i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i]);
        text += line + u'\n';
    }
    return text;
}

QString lines(const std::vector<Finding>& findings) {
    QString text;
    for (const Finding& finding : findings) {
        const std::array<QString, 5> cell = cells(finding);
        text += QCoreApplication::translate("Verificar", "%1 %2 %3: expected %4, found %5\n")
                    .arg(cell[0], cell[1], cell[2], cell[3], cell[4]);
    }
    return text;
}

// The check appears twice, once as its id for programs and once as its name for readers.
QJsonObject jsonOf(const Finding& finding) {
    return {{QStringLiteral("day"), dayText(finding.day)},
            {QStringLiteral("printer"), finding.printer},
            {QStringLiteral("check"), checkId(finding.check)},
            {QStringLiteral("description"), checkName(finding.check)},
            {QStringLiteral("expected"), finding.expected},
            {QStringLiteral("found"), finding.found}};
}

} // namespace

int runVerificarCommand(const ConnectionTarget& target, QDate inicio, QDate final, bool json,
                        const RegionalSettings& settings) {
    CommandComponents components(target);
    components.open();
    std::vector<Finding> all =
        verify(readVerificationData(components.database(), inicio, final), inicio, final, settings);
    // The findings first: a reader should not have to look for them among the notes.
    std::stable_partition(
        all.begin(), all.end(), [](const Finding& f) { return !f.note; });
    // Counted with the same test as the partition, so the first `findings` entries of all are the
    // findings.
    const auto findings =
        qsizetype(std::count_if(all.begin(), all.end(), [](const Finding& f) { return !f.note; }));
    const qsizetype notes = qsizetype(all.size()) - findings;
    const bool sourceChanged =
        std::any_of(all.begin(), all.end(), [](const Finding& f) { return f.sourceChanged; });
    // Only findings set the status; a range with notes alone still returns 0.
    const int status = findings == 0 ? 0 : kFindingsStatus;

    if (json) {
        QJsonArray findingList;
        QJsonArray noteList;
        for (const Finding& finding : all)
            (finding.note ? noteList : findingList).append(jsonOf(finding));
        const QJsonObject object{{QStringLiteral("inicio"), dayText(inicio)},
                                 {QStringLiteral("final"), dayText(final)},
                                 {QStringLiteral("findings"), findingList},
                                 {QStringLiteral("notes"), noteList},
                                 {QStringLiteral("exitStatus"), status}};
        writeOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
        return status;
    }

    // Nothing is printed above the summary line when there is neither a finding nor a note. A
    // terminal gets the aligned table, and anything else gets one line per entry.
    QString text = all.empty() ? QString() : (stdoutIsTerminal() ? table(all) : lines(all));
    text += QCoreApplication::translate("Verificar", "From %1 to %2: ")
                .arg(dayText(inicio), dayText(final)) +
            QCoreApplication::translate("Verificar", "%n finding(s)", nullptr, int(findings)) +
            QStringLiteral(", ") +
            QCoreApplication::translate("Verificar", "%n note(s)", nullptr, int(notes)) +
            QStringLiteral(".\n");
    // sourceChanged is looked for on notes as well as findings, so this advice can appear even
    // when the status is 0.
    if (sourceChanged)
        text += QCoreApplication::translate(
                    "Verificar",
                    "A summary value differs from what the source gives now: the source was "
                    "corrected after it was summarised. Summarise those days afresh with "
                    "'orvek-cli refazer --inicio %1 --final %2'.\n")
                    .arg(dayText(inicio), dayText(final));
    writeOut(text);
    return status;
}
