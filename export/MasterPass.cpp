#include "export/MasterPass.h"

#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/ExportPass.h"
#include "export/PassTransaction.h"
#include "export/SourceRowRefusal.h"
#include "export/StatementSink.h"
#include "export/StatementTexts.h"
#include "export/Statements.h"
#include "export/ValueText.h"

#include <QStringBuilder>
#include <memory>
#include <optional>

namespace {

// Inserts are committed in groups: one commit per row is what makes a file database slow, and
// a group lost to a crash is simply selected again by the next run.
constexpr int kRowsPerCommit = 1000;

// The declared fields of an open QOrvekMestre, looked up once per pass rather than per row.
struct MasterFields {
    explicit MasterFields(const TQuery& query)
        : dataMovimento(query.fieldByName(QStringLiteral("DATA_MOVIMENTO"))),
          serial(query.fieldByName(QStringLiteral("SERIAL"))),
          nCaixa(query.fieldByName(QStringLiteral("N_CAIXA"))),
          cooInicial(query.fieldByName(QStringLiteral("COO_INICIAL"))),
          cooFinal(query.fieldByName(QStringLiteral("COO_FINAL"))),
          modelo(query.fieldByName(QStringLiteral("MODELO"))),
          reducoes(query.fieldByName(QStringLiteral("Reducoes"))),
          reinicio(query.fieldByName(QStringLiteral("Reinicio"))),
          vendaBruta(query.fieldByName(QStringLiteral("VendaBruta"))),
          totalizadorGeral(query.fieldByName(QStringLiteral("TotalizadorGeral"))) {}

    void readKey(MasterRow& row) const {
        row.dataMovimento = dataMovimento->asDateTime().date();
        row.serial = serial->asString();
    }

    void readValues(MasterRow& row) const {
        row.nCaixa = nCaixa->asString();
        row.cooInicial = cooInicial->asInteger();
        row.cooFinal = cooFinal->asInteger();
        row.modelo = modelo->asString();
        row.reducoes = reducoes->asString();
        row.reinicio = reinicio->asString();
        row.vendaBruta = vendaBruta->asString();
        row.totalizadorGeral = totalizadorGeral->asString();
    }

    // The day and printer of the row just read, as the source query's NOT EXISTS compares them.
    SummaryKey key(const MasterRow& row) const {
        return {row.dataMovimento, dayWithTime(*dataMovimento), row.serial, serial->isNull()};
    }

    TField* dataMovimento;
    TField* serial;
    TField* nCaixa;
    TField* cooInicial;
    TField* cooFinal;
    TField* modelo;
    TField* reducoes;
    TField* reinicio;
    TField* vendaBruta;
    TField* totalizadorGeral;
};

} // namespace

void configureQOrvekMestre(TQuery& query) {
    configureSourceQuery(query, QStringLiteral("QOrvekMestre"), qOrvekMestreSql(),
                         {
                             {"DATA_MOVIMENTO", FieldKind::DateTime},
                             {"SERIAL", FieldKind::Text},
                             {"N_CAIXA", FieldKind::Text},
                             {"COO_INICIAL", FieldKind::Integer},
                             {"COO_FINAL", FieldKind::Integer},
                             {"MODELO", FieldKind::Text},
                             {"Reducoes", FieldKind::Text},
                             {"Reinicio", FieldKind::Text},
                             {"VendaBruta", FieldKind::Text},
                             {"TotalizadorGeral", FieldKind::Text},
                         });
}

void masterStatement(const MasterRow& row, TContarRegistro& contarRegistro, StatementTexts& texts,
                     QStringList& lines) {
    const RegionalSettings& settings = texts.settings();
    lines.clear();
    lines.append(masterInsertHead());
    lines.append(texts.daySerialLine(row.dataMovimento, row.serial));
    contarRegistro.SetCasasDecimais(3);
    contarRegistro.SetAnterior(inColumn("N_CAIXA", [&] { return readInteger(row.nCaixa); }));
    lines.append(QStringLiteral(", ") % quotedText(contarRegistro.Novo()));
    lines.append(QStringLiteral(", '2D', ") % integerText(row.cooInicial) % QStringLiteral(", ") %
                 integerText(row.cooFinal) % QStringLiteral(", ") %
                 inColumn(
                     "Reducoes", [&] { return counterNumber(row.reducoes, settings); }) %
                 QStringLiteral(", ") %
                 inColumn(
                     "Reinicio", [&] { return counterNumber(row.reinicio, settings); }));
    lines.append(QStringLiteral(", ") %
                 inColumn(
                     "VendaBruta", [&] { return zeroPrefixedAmount(row.vendaBruta); }));
    lines.append(QStringLiteral(", ") % inColumn("TotalizadorGeral", [&] {
                     return zeroPrefixedAmount(row.totalizadorGeral);
                 }));
    lines.append(QStringLiteral(", ") % quotedText(row.modelo) % QStringLiteral(")"));
}

void runMasterPass(TQuery& qOrvekMestre, TContarRegistro& contarRegistro, PassContext& context) {
    // Released on every way out of the pass.
    const auto qComando = createQComando(context);

    const SourceQueryScope source(qOrvekMestre, context);
    const MasterFields fields(qOrvekMestre);
    // Started once the source query is open, so that the query reads the tables as they were
    // before this pass wrote anything. A dry run opens none.
    std::optional<BatchedTransaction> transaction;
    if (context.statements.executes() && !context.inRunTransaction)
        transaction.emplace(context.database, context.statements, kRowsPerCommit);
    StatementTexts texts(context.settings);
    SummaryKeyCheck keyCheck(context.settings);
    MasterRow row;
    // A row the engine rejects ends the run, after the rows before it; the count and the
    // report go only as far as the rows the engine took.
    const auto outcome = [&context](const RuntimeError* rejection, QDate day,
                                    const QString& serial) {
        if (rejection)
            throw *rejection;
        ++context.report.masterRows;
        if (context.rowWritten)
            context.rowWritten(SummaryTable::Mestre, day, serial);
        context.countRow();
    };
    try {
        while (!qOrvekMestre.eof()) {
            fields.readKey(row);
            const SummaryKey key = fields.key(row);
            try {
                fields.readValues(row);
            } catch (const RuntimeError& error) {
                // A counter column of a file database can hold anything; say which row holds it.
                throw RuntimeError(reductionReadMessage(key, error.message()));
            }
            try {
                keyCheck.check(key, "DATA_MOVIMENTO", "SERIAL");
                masterStatement(row, contarRegistro, texts, qComando->sql());
            } catch (const ValueRefusal& refusal) {
                throw ConversionError(reductionRefusalMessage(key, refusal));
            }
            context.statements.send(*qComando,
                                    [&outcome, day = row.dataMovimento, serial = row.serial](
                                        const RuntimeError* r) { outcome(r, day, serial); });
            if (transaction)
                transaction->rowWritten();
            context.checkInterruption();
            qOrvekMestre.next();
        }
        if (transaction)
            transaction->commit();
        else
            context.statements.flush();
    } catch (...) {
        // The rows sent before the failure come before it: they are executed, and committed
        // with the pending group, unless one of them is rejected, which then ends the run.
        context.statements.flush();
        throw;
    }
}
