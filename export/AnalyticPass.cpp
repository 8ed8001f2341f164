#include "export/AnalyticPass.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/TableNames.h"
#include "export/ConversionError.h"
#include "export/ExportPass.h"
#include "export/PassTransaction.h"
#include "export/SourceRowRefusal.h"
#include "export/StatementSink.h"
#include "export/StatementTexts.h"
#include "export/Statements.h"
#include "export/ValueText.h"

#include <QHash>
#include <QStringBuilder>
#include <memory>
#include <optional>

namespace {

// The declared fields of an open QOrvekAnalitico, looked up once per pass rather than per row.
struct AnalyticFields {
    explicit AnalyticFields(const TQuery& query)
        : descricaoRZ(query.fieldByName(QStringLiteral("DescricaoRZ"))),
          descricao(query.fieldByName(QStringLiteral("Descricao"))),
          dataMovimento(query.fieldByName(QStringLiteral("Data_Movimento"))),
          serial(query.fieldByName(QStringLiteral("Serial"))),
          aliquota(query.fieldByName(QStringLiteral("Aliquota"))),
          valor(query.fieldByName(QStringLiteral("Valor"))) {}

    void read(AnalyticRow& row) const {
        row.descricaoRZ = descricaoRZ->asString();
        row.descricao = descricao->asString();
        row.dataMovimento = dataMovimento->asDateTime().date();
        row.serial = serial->asString();
        row.aliquota = aliquota->asString();
        row.valor = valor->asString();
    }

    // The day and printer of the row just read, as the source query's NOT EXISTS compares them.
    SummaryKey key(const AnalyticRow& row) const {
        return {row.dataMovimento, dayWithTime(*dataMovimento), row.serial, serial->isNull()};
    }

    TField* descricaoRZ;
    TField* descricao;
    TField* dataMovimento;
    TField* serial;
    TField* aliquota;
    TField* valor;
};

// The day-and-printer groups a pass leaves out, each with how many of its items were skipped.
// Only those groups are held, never every group the pass writes, so that a pass's memory does
// not grow with the length of its range: how many rows a left-out group had kept is learnt at
// the end, by reading its items again.
class LeftOutGroups final {
public:
    // Counts a skipped item of the group, and adds the group to leftOut unless it is there
    // already.
    void itemSkipped(const QDate& day, const QString& serial, bool serialIsNull,
                     std::vector<LeftOutGroup>& leftOut) {
        const Key key{day, serial, serialIsNull};
        const auto known = m_counts.find(key);
        if (known != m_counts.end()) {
            ++known->skipped;
            return;
        }
        m_counts.insert(key, Counts{1, 0});
        m_order.push_back(key);
        leftOut.push_back({day, serial});
    }

    bool any() const { return !m_order.empty(); }

    // Removes every left-out group's rows with deleteGroup (inside the pass's transaction), then
    // has readItems read the source again, calling back with the day, the serial and whether
    // the serial is NULL of each item it selects; returns how many rows the pass had kept of the
    // left-out groups: their items selected less those skipped. Once those rows are gone the
    // source selects each left-out group's items in full again, whether it sees the summary
    // table as committed (SQLite's readers) or as this transaction has left it (the servers);
    // a dry run has written none.
    template <typename DeleteGroup, typename ReadItems>
    qint32 removeLeftOut(DeleteGroup&& deleteGroup, ReadItems&& readItems) {
        for (const Key& key : m_order) {
            // A NULL serial equals nothing: none of its items was written, and a delete by
            // its empty text would hit the printer whose serial really is empty.
            if (!key.serialIsNull)
                deleteGroup(key.day, key.serial);
        }
        readItems([this](const QDate& day, const QString& serial, bool serialIsNull) {
            const auto known = m_counts.find(Key{day, serial, serialIsNull});
            if (known != m_counts.end())
                ++known->selected;
        });
        qint32 kept = 0;
        for (const Key& key : m_order)
            if (!key.serialIsNull)
                kept += qMax(0, m_counts.value(key).selected - m_counts.value(key).skipped);
        return kept;
    }

private:
    struct Key {
        QDate day;
        QString serial;
        bool serialIsNull = false;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed = 0) {
        return qHashMulti(seed, key.day.toJulianDay(), key.serial, key.serialIsNull);
    }
    struct Counts {
        qint32 skipped = 0;
        qint32 selected = 0;
    };

    QHash<Key, Counts> m_counts;
    std::vector<Key> m_order;
};

// Deletes one day and printer's analytic rows; the day is bound, so that each engine compares
// it with the day it stored, whatever text the inserts wrote it as.
void deleteGroupRows(const PassContext& context, const QDate& day, const QString& serial) {
    TQuery deletion;
    deletion.setObjectName(QStringLiteral("QComando"));
    deletion.setDatabase(&context.database);
    deletion.setDatabaseName(context.database.databaseName());
    deletion.sql() = leftOutGroupDeletionSql();
    deletion.sql().last() += quotedText(serial);
    deletion.setParam(0, day.startOfDay());
    deletion.execSQL();
}

} // namespace

void configureQOrvekAnalitico(TQuery& query) {
    configureSourceQuery(query, QStringLiteral("QOrvekAnalitico"), qOrvekAnaliticoSql(),
                         {
                             {"DescricaoRZ", FieldKind::Text},
                             {"Descricao", FieldKind::Text},
                             {"Data_Movimento", FieldKind::DateTime},
                             {"Serial", FieldKind::Text},
                             {"Aliquota", FieldKind::Text},
                             {"Valor", FieldKind::Text},
                         });
}

namespace {

StatementShape analyticShape(BoundKind aliquota) {
    static const QString crlf = QStringLiteral("\r\n");
    static const QString comma = QStringLiteral(", ");
    return StatementShape(kAnalyticTable, analyticInsertColumns(),
                          {BoundKind::Day, BoundKind::Text, aliquota, BoundKind::Decimal},
                          {analyticInsertHead() + crlf, comma, crlf + comma, crlf + comma,
                           QStringLiteral(")") + crlf});
}

// The tax-situation code the item's name calls for, or a null string when its rate goes in.
QString taxSituationCode(const AnalyticRow& row) {
    // The names are compared whole and case-sensitively, in this order. "INENTO ISSQN" is
    // matched exactly as the tool always has; summaries already stored depend on it, so an item
    // named otherwise ("ISENTO ISSQN" too) is classified by its rate.
    if (row.descricao == u"ISENTO ICMS")
        return QStringLiteral("T");
    if (row.descricao == u"NÃO TRIBUTADO ICMS")
        return QStringLiteral("N");
    if (row.descricao == u"SUBSTITUIÇÃO TRIBUTÁRIA ICMS")
        return QStringLiteral("F");
    if (row.descricao == u"INENTO ISSQN")
        return QStringLiteral("ISS");
    if (row.descricaoRZ == u"3. CANCELAMENTO ICMS")
        return QStringLiteral("CANC");
    if (row.descricaoRZ == u"4. DESCONTO ICMS")
        return QStringLiteral("DESC");
    return QString();
}

} // namespace

const StatementShape& analyticCodeShape() {
    static const StatementShape shape = analyticShape(BoundKind::Text);
    return shape;
}

const StatementShape& analyticRateShape() {
    static const StatementShape shape = analyticShape(BoundKind::NumberText);
    return shape;
}

QString taxSituationLine(const AnalyticRow& row, StatementTexts& texts) {
    const QString code = taxSituationCode(row);
    if (!code.isNull())
        return QStringLiteral(", '") % code % QStringLiteral("'");
    return inColumn("Aliquota", [&] { return texts.rateLine(row.aliquota); });
}

bool analyticValues(const AnalyticRow& row, StatementTexts& texts, BoundRow& values,
                    const StatementShape** shape, QString* refusal) {
    values.resize(4);
    values[0].text = texts.dayText(row.dataMovimento);
    values[0].day = row.dataMovimento;
    values[1].text = row.serial;
    // Built before the amount: a rate that is not a number ends the run even when the amount
    // would have been refused too.
    values[2].text = taxSituationCode(row);
    if (values[2].text.isNull()) {
        values[2].text = inColumn("Aliquota", [&] { return texts.rate(row.aliquota); });
        *shape = &analyticRateShape();
    } else {
        *shape = &analyticCodeShape();
    }
    try {
        values[3].text = amount(row.valor);
    } catch (const ConversionError& error) {
        if (refusal)
            *refusal = skippedItemReason(ValueRefusal(QStringLiteral("Valor"), error.message()));
        return false;
    }
    return true;
}

bool analyticStatement(const AnalyticRow& row, StatementTexts& texts, QStringList& lines,
                       QString* refusal) {
    BoundRow values;
    const StatementShape* shape = nullptr;
    if (!analyticValues(row, texts, values, &shape, refusal))
        return false;
    lines = shape->renderLines(values);
    return true;
}

void runAnalyticPass(TQuery& qOrvekAnalitico, PassContext& context) {
    // Released on every way out of the pass.
    const auto qComando = createQComando(context);

    const SourceQueryScope source(qOrvekAnalitico, context);
    const AnalyticFields fields(qOrvekAnalitico);
    // Started once the source query is open, so that the query reads the tables as they were
    // before this pass wrote anything. A dry run opens none.
    std::optional<WholePassTransaction> transaction;
    if (context.statements.executes() && !context.inRunTransaction)
        transaction.emplace(context.database, context.statements);
    StatementTexts texts(context.settings);
    SummaryKeyCheck keyCheck(context.settings);
    LeftOutGroups groups;
    AnalyticRow row;
    BoundRow values;
    const StatementShape* shape = nullptr;
    QString refusal;
    // Whether the item's statement is built; false with the reason in refusal when the item is
    // skipped unsent.
    const auto build = [&](const SummaryKey& key) {
        try {
            keyCheck.check(key, "Data_Movimento", "Serial");
        } catch (const ValueRefusal& refused) {
            refusal = skippedItemReason(refused);
            return false;
        }
        try {
            return analyticValues(row, texts, values, &shape, &refusal);
        } catch (const ValueRefusal& refused) {
            throw ConversionError(itemRefusalMessage(key, row.descricao, refused));
        }
    };
    try {
        while (!qOrvekAnalitico.eof()) {
            fields.read(row);
            if (build(fields.key(row))) {
                context.statements.sendBound(
                    *qComando, *shape, std::move(values),
                    [&context, &groups,
                     item = SkippedItem{row.dataMovimento, row.serial, row.descricao, QString()}](
                        const RuntimeError* rejection) mutable {
                        if (!rejection) {
                            ++context.report.analyticRows;
                            if (context.rowWritten)
                                context.rowWritten(SummaryTable::Analitico, item.day, item.serial);
                        } else {
                            // An item the engine rejects is skipped, with no message on the
                            // way; the transaction has undone that statement alone. A failure
                            // that cost the transaction itself (a full disk, a lost connection)
                            // must end the run instead: the items after it would be written
                            // outside the transaction and could not be taken back.
                            if (!context.database.inTransaction())
                                throw *rejection;
                            item.reason = rejection->message();
                            // A statement was built, so the serial is not NULL.
                            groups.itemSkipped(item.day, item.serial, false,
                                               context.report.leftOut);
                            context.report.skipped.push_back(std::move(item));
                        }
                        context.countRow();
                    });
            } else {
                // Reported after the items sent before it, whose rejections are known once
                // they have been executed.
                context.statements.flush();
                groups.itemSkipped(row.dataMovimento, row.serial, fields.serial->isNull(),
                                   context.report.leftOut);
                context.report.skipped.push_back(
                    {row.dataMovimento, row.serial, row.descricao, refusal});
                context.countRow();
            }
            context.checkInterruption();
            qOrvekAnalitico.next();
        }
        // Every outcome is known once the queue is empty, and with it every left-out group.
        context.statements.flush();
        if (groups.any()) {
            // Items arrive in no particular order, so a group's rows are taken out at the end,
            // inside the transaction: the commit then holds each group whole or not at all. A
            // dry run counts what a real run would keep. The source is read a second time to
            // learn how many rows that was, only in a run that left a group out.
            const bool executes = context.statements.executes();
            context.report.analyticRows -= groups.removeLeftOut(
                [&context, executes](const QDate& day, const QString& serial) {
                    if (executes)
                        deleteGroupRows(context, day, serial);
                },
                [&](const auto& selected) {
                    qOrvekAnalitico.close();
                    const SourceQueryScope again(qOrvekAnalitico, context);
                    for (; !qOrvekAnalitico.eof(); qOrvekAnalitico.next()) {
                        context.checkInterruption();
                        selected(fields.dataMovimento->asDateTime().date(),
                                 fields.serial->asString(), fields.serial->isNull());
                    }
                });
        }
        if (transaction)
            transaction->commit();
    } catch (...) {
        // The items sent before the failure come before it: a failure among them that cost the
        // transaction is the one the run ends with.
        context.statements.flush();
        throw;
    }
}
