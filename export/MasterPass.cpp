#include "export/MasterPass.h"

#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/TableNames.h"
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

const StatementShape& masterShape() {
    static const QString crlf = QStringLiteral("\r\n");
    static const QString comma = QStringLiteral(", ");
    static const QString nextLine = crlf + comma;
    static const StatementShape shape(
        kMasterTable, masterInsertColumns(),
        {BoundKind::Day, BoundKind::Text, BoundKind::Text, BoundKind::Text, BoundKind::Integer,
         BoundKind::Integer, BoundKind::Decimal, BoundKind::Decimal, BoundKind::Decimal,
         BoundKind::Decimal, BoundKind::Text},
        {masterInsertHead() + crlf, comma, nextLine, nextLine, comma, comma, comma, comma, nextLine,
         nextLine, nextLine, QStringLiteral(")") + crlf});
    return shape;
}

void masterValues(const MasterRow& row, TContarRegistro& contarRegistro, StatementTexts& texts,
                  BoundRow& values) {
    const RegionalSettings& settings = texts.settings();
    values.resize(11);
    values[0].text = texts.dayText(row.dataMovimento);
    values[0].day = row.dataMovimento;
    values[1].text = row.serial;
    contarRegistro.SetCasasDecimais(3);
    contarRegistro.SetAnterior(inColumn("N_CAIXA", [&] { return readInteger(row.nCaixa); }));
    values[2].text = contarRegistro.Novo();
    static const QString modeloFiscal = QStringLiteral("2D");
    values[3].text = modeloFiscal;
    values[4].integer = row.cooInicial;
    values[5].integer = row.cooFinal;
    values[6].text = inColumn(
        "Reducoes", [&] { return counterNumber(row.reducoes, settings); });
    values[7].text = inColumn(
        "Reinicio", [&] { return counterNumber(row.reinicio, settings); });
    values[8].text = inColumn(
        "VendaBruta", [&] { return zeroPrefixedAmount(row.vendaBruta); });
    values[9].text =
        inColumn("TotalizadorGeral", [&] { return zeroPrefixedAmount(row.totalizadorGeral); });
    values[10].text = row.modelo;
}

void masterStatement(const MasterRow& row, TContarRegistro& contarRegistro, StatementTexts& texts,
                     QStringList& lines) {
    BoundRow values;
    masterValues(row, contarRegistro, texts, values);
    lines = masterShape().renderLines(values);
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
    const StatementShape& shape = masterShape();
    BoundRow values;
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
                masterValues(row, contarRegistro, texts, values);
            } catch (const ValueRefusal& refusal) {
                throw ConversionError(reductionRefusalMessage(key, refusal));
            }
            context.statements.sendBound(*qComando, shape, std::move(values),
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
