/*
 * Generates reproducible demo Z reductions and writes them either as SQL inserts over a TDatabase
 * connection or as Paradox tables built through a scratch SQLite file. generateDemoData sets up
 * the printers, then walks the days, fills one reused DemoReduction per printer and day with
 * fillReduction, and hands it to a visitor; both writers are such visitors. Every value comes from
 * one Random, drawn in a fixed order, so the same shape gives the same rows, and any added or
 * moved draw changes every later row. Printer counters (COO, CRZ, CRO, grand total) carry across
 * days, so each printer's days must be filled in date order.
 */
#include "export/DemoData.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/ParadoxLayout.h"
#include "db/paradox/TableWriter.h"
#include "export/ValueText.h"

#include <QDir>
#include <QStringBuilder>
#include <QTemporaryDir>
#include <array>
#include <sqlite3.h>

namespace {

// splitmix64: tiny, fast and the same on every platform and standard library, unlike the
// distributions of <random>.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}

    // Each call advances the state by a fixed step and mixes it, so the result depends only on the
    // seed and on how many calls came before.
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number in low..high, both included.
    qint64 between(qint64 low, qint64 high) {
        // Maps a draw onto the range by remainder: between(0, 3) takes next() % 4, giving 0 to 3.
        // Callers pass low no greater than high.
        return low + qint64(next() % quint64(high - low + 1));
    }

private:
    quint64 m_state;
};

// One rate totaliser of a printer: the item's name and the Aliquota text it is stored with.
struct Rate {
    const char16_t* descricao;
    const char16_t* aliquota;
};

// The ICMS rates a Brazilian printer is typically programmed with.
constexpr std::array<Rate, 5> kRates = {{
    {u"ICMS 7,00%", u"7,00"},
    {u"ICMS 12,00%", u"12,00"},
    {u"ICMS 17,00%", u"17,00"},
    {u"ICMS 18,00%", u"18,00"},
    {u"ICMS 25,00%", u"25,00"},
}};

// Each printer gets one of these models, picked at random when it is set up.
constexpr std::array<const char16_t*, 4> kModels = {u"MP-4000 TH FI", u"MP-2100 TH FI",
                                                    u"TM-T81 FBIII", u"ECF-IF VX"};

// What a printer carries from one day to the next.
struct Printer {
    QString serial;
    QString nCaixa;
    QString modelo;
    // coo is the first COO of the printer's next day; crz and cro become items 0 and 1; grandTotal
    // is in cents and grows by each day's gross.
    qint32 coo = 0;
    qint32 crz = 0;
    qint32 cro = 0;
    qint64 grandTotal = 0;
};

// Zero-pads to width: padded(7, 4) gives "0007". A value longer than width is not cut.
QString padded(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Grows items when the reused reduction is too short, so items can be set out of order (0 to 3
// last) without losing those already set.
DemoItem& itemAt(DemoReduction& reduction, std::size_t index) {
    if (reduction.items.size() <= index)
        reduction.items.resize(index + 1);
    return reduction.items[index];
}

void setItem(DemoReduction& reduction, std::size_t index, const QString& descricao,
             const QString& aliquota, const QString& valor) {
    DemoItem& item = itemAt(reduction, index);
    item.descricao = descricao;
    item.aliquota = aliquota;
    item.valor = valor;
}

// The day of one printer: sixteen items, as a Z reduction prints them.
void fillReduction(Printer& printer, Random& random, QDate day, DemoReduction& reduction) {
    // With coo 100 and 80 coupons the day spans COO 100 to 179, and the next day starts somewhere
    // from 180 to 183, leaving room for reports in between.
    const qint32 coupons = qint32(random.between(80, 520));
    reduction.dataMovimento = day;
    reduction.serial = printer.serial;
    reduction.nCaixa = printer.nCaixa;
    reduction.modelo = printer.modelo;
    reduction.cooInicial = printer.coo;
    reduction.cooFinal = printer.coo + coupons - 1;
    printer.coo = reduction.cooFinal + 1 + qint32(random.between(0, 3)); // reports in between
    // One Z reduction per day; a restart (CRO) is added on about one day in 200.
    ++printer.crz;
    if (random.between(0, 199) == 0)
        ++printer.cro;

    // Net is in cents, summed from the rate and untaxed totals. Items start at index 4 because 0
    // to 3 hold counters and totals that need the day's figures first.
    qint64 net = 0;
    std::size_t index = 4;
    for (const Rate& rate : kRates) {
        // Some rates sell nothing on a given day; the printer still prints them.
        const qint64 cents = random.between(0, 3) == 0 ? 0 : random.between(500, 650000);
        net += cents;
        setItem(reduction, index++, QString::fromUtf16(rate.descricao),
                QString::fromUtf16(rate.aliquota), brazilianAmount(cents));
    }
    const qint64 isento = random.between(0, 90000);
    const qint64 naoTributado = random.between(0, 40000);
    const qint64 substituicao = random.between(0, 250000);
    net += isento + naoTributado + substituicao;
    setItem(reduction, index++, QStringLiteral("ISENTO ICMS"), QStringLiteral("I"),
            brazilianAmount(isento));
    setItem(reduction, index++, QStringLiteral("NÃO TRIBUTADO ICMS"), QStringLiteral("N"),
            brazilianAmount(naoTributado));
    setItem(reduction, index++, QStringLiteral("SUBSTITUIÇÃO TRIBUTÁRIA ICMS"), QStringLiteral("F"),
            brazilianAmount(substituicao));
    // Cancellations happen on about one day in four and discounts on about one in two; both keep
    // an empty Aliquota and are told apart by name.
    const qint64 cancelled = random.between(0, 3) == 0 ? random.between(100, 30000) : 0;
    const qint64 discount = random.between(0, 1) == 0 ? random.between(10, 8000) : 0;
    setItem(reduction, index++, QStringLiteral("3. CANCELAMENTO ICMS"), QString(),
            brazilianAmount(cancelled));
    setItem(reduction, index++, QStringLiteral("4. DESCONTO ICMS"), QString(),
            brazilianAmount(discount));
    // Untaxed totals the analytic summary leaves out.
    setItem(reduction, index++, QStringLiteral("5. ACRÉSCIMO ICMS"), QString(),
            brazilianAmount(random.between(0, 1500)));
    setItem(reduction, index++, QStringLiteral("OPERAÇÕES NÃO FISCAIS"), QString(),
            brazilianAmount(random.between(0, 20000)));

    // Gross adds cancellations and discounts back onto net. Acréscimo and non-fiscal totals stay
    // out of both gross and the grand total.
    const qint64 gross = net + cancelled + discount;
    printer.grandTotal += gross;
    setItem(reduction, 0, QStringLiteral("3. Contador de Reduções Z"), QString(),
            padded(printer.crz, 4));
    setItem(reduction, 1, QStringLiteral("2. Contador de Reinício de Operação"), QString(),
            padded(printer.cro, 3));
    setItem(reduction, 2, QStringLiteral("2. VENDA BRUTA DIÁRIA"), QString(),
            brazilianAmount(gross));
    setItem(reduction, 3, QStringLiteral("1. TOTALIZADOR GERAL"), QString(),
            brazilianAmount(printer.grandTotal));
    // index ends at 16 (4 counters and totals, 5 rates, 3 untaxed, 4 more totals), which keeps the
    // reused vector at exactly the items written this day.
    reduction.items.resize(index);
}

// A quoted ISO date literal for SQL, 'YYYY-MM-DD'.
QString dayLiteral(QDate day) {
    return QLatin1Char('\'') % day.toString(Qt::ISODate) % QLatin1Char('\'');
}

} // namespace

QString brazilianAmount(qint64 cents) {
    const bool negative = cents < 0;
    // Negates by way of cents + 1 so that the smallest qint64 does not overflow: -5 gives -(-4) +
    // 1 = 5.
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(magnitude / 100);
    // Puts a dot every three digits from the right: "1234567" gets one at 4 and then at 1, giving
    // "1.234.567"; three digits or fewer get none.
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, QLatin1Char('.'));
    // 123456 gives whole "1.234" and remainder 56, so "1.234,56"; -5 gives "-0,05".
    return (negative ? QStringLiteral("-") : QString()) % whole % QLatin1Char(',') %
           padded(qint64(magnitude % 100), 2);
}

DemoDataCounts generateDemoData(const DemoDataShape& shape,
                                const std::function<void(const DemoReduction&)>& visit) {
    Random random(shape.seed);
    // A negative printer count gives no printers.
    std::vector<Printer> printers(std::size_t(qMax(shape.printers, 0)));
    for (std::size_t i = 0; i < printers.size(); ++i) {
        Printer& printer = printers[i];
        // Serials differ by a step of 37 in their padded number, so each printer has its own.
        printer.serial = QStringLiteral("BE0908SC56") + padded(qint64(100000 + i * 37), 10);
        printer.nCaixa = QString::number(i % 4 + 1);
        // Printer setup draws five values per printer before any day, so changing the printer
        // count changes every day's rows.
        printer.modelo = QString::fromUtf16(kModels[std::size_t(random.between(0, 3))]);
        printer.coo = qint32(random.between(1, 400000));
        printer.crz = qint32(random.between(0, 1500));
        printer.cro = qint32(random.between(1, 3));
        printer.grandTotal = random.between(0, 900000000);
    }

    DemoDataCounts counts;
    DemoReduction reduction;
    for (int d = 0; d < shape.days; ++d) {
        const QDate day = shape.firstDay.addDays(d);
        // Sundays are skipped but still count toward shape.days: seven calendar days give six days
        // of data.
        if (day.dayOfWeek() == Qt::Sunday)
            continue;
        // firstDay takes the first day that has reductions and stays null when there is none.
        if (counts.firstDay.isNull())
            counts.firstDay = day;
        counts.lastDay = day;
        for (Printer& printer : printers) {
            fillReduction(printer, random, day, reduction);
            ++counts.reductions;
            counts.items += qint64(reduction.items.size());
            // Counts what the analytic summary selects: items with an Aliquota (five rates plus I,
            // N and F) and the cancellation and discount totals, ten per reduction, zero amounts
            // included.
            for (const DemoItem& item : reduction.items)
                if (!item.aliquota.isEmpty() || item.descricao == u"3. CANCELAMENTO ICMS" ||
                    item.descricao == u"4. DESCONTO ICMS")
                    ++counts.analyticItems;
            // visit sees the reduction only during the call; the next fillReduction overwrites it.
            visit(reduction);
        }
    }
    return counts;
}

DemoDataCounts writeDemoData(TDatabase& database, const DemoDataShape& shape) {
    // One statement object serves every insert; execute replaces its SQL with a single statement
    // and runs it.
    TQuery statement;
    statement.setDatabase(&database);
    statement.setDatabaseName(database.databaseName());
    QStringList& sql = statement.sql();
    const auto execute = [&](QString text) {
        sql.clear();
        sql.append(std::move(text));
        statement.execSQL();
    };

    // A day is committed whole; the day being written when an error strikes is taken back.
    struct DayTransaction {
        TDatabase& database;
        QDate day;
        // Commits only when a day's transaction is open, then clears the day so the destructor
        // leaves it alone.
        void commit() {
            if (day.isValid())
                database.commit();
            day = QDate();
        }
        // Rolls back a day still open when an exception leaves writeDemoData. Rollback errors are
        // swallowed, since a throw from a destructor during unwinding would end the program.
        ~DayTransaction() {
            if (!day.isValid())
                return;
            try {
                database.rollback();
            } catch (...) {
            }
        }
    } transaction{database, QDate()};
    const DemoDataCounts counts = generateDemoData(shape, [&](const DemoReduction& reduction) {
        // A new day commits the previous day's transaction and opens another. On the first
        // reduction the day is still null, so commit() does nothing.
        if (reduction.dataMovimento != transaction.day) {
            transaction.commit();
            database.startTransaction();
            transaction.day = reduction.dataMovimento;
        }
        const QString day = dayLiteral(reduction.dataMovimento);
        const QString serial = quotedText(reduction.serial);
        // Text goes in as SQL literals through quotedText; the COO numbers go in unquoted.
        execute(QStringLiteral("INSERT INTO BR_REDUCAOZ(DATA_MOVIMENTO, SERIAL, N_CAIXA, "
                               "COO_INICIAL, COO_FINAL, MODELO) VALUES(") %
                day % QStringLiteral(", ") % serial % QStringLiteral(", ") %
                quotedText(reduction.nCaixa) % QStringLiteral(", ") %
                QString::number(reduction.cooInicial) % QStringLiteral(", ") %
                QString::number(reduction.cooFinal) % QStringLiteral(", ") %
                quotedText(reduction.modelo) % QLatin1Char(')'));
        for (const DemoItem& item : reduction.items)
            execute(QStringLiteral("INSERT INTO BR_ITENS_RZ(Data_Movimento, Serial, Descricao, "
                                   "Aliquota, Valor) VALUES(") %
                    day % QStringLiteral(", ") % serial % QStringLiteral(", ") %
                    quotedText(item.descricao) % QStringLiteral(", ") % quotedText(item.aliquota) %
                    QStringLiteral(", ") % quotedText(item.valor) % QLatin1Char(')'));
    });
    // Commits the last day. When no reduction was generated, no transaction was opened and this
    // does nothing.
    transaction.commit();
    return counts;
}

DemoDataCounts writeParadoxDemoData(const QString& folder, const DemoDataShape& shape) {
    // The scratch folder goes under TMPDIR when that exists, else under /var/tmp. QTemporaryDir
    // removes it, with the SQLite file, when the function returns.
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir(base).exists())
        base = QStringLiteral("/var/tmp");
    QTemporaryDir scratchDir(base + QStringLiteral("/orvek-demo-XXXXXX"));
    if (!scratchDir.isValid())
        throw RuntimeError(QStringLiteral("Cannot make a temporary folder in %1").arg(base));
    sqlite3* db = nullptr;
    // The message is read before closing, because closing releases the handle it belongs to.
    // sqlite3_open can hand back a handle even when it fails, so that one is closed as well.
    const auto fail = [&db]() {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw RuntimeError(message);
    };
    if (sqlite3_open(QFile::encodeName(scratchDir.filePath(QStringLiteral("demo.db"))).constData(),
                     &db) != SQLITE_OK)
        fail();
    std::vector<std::pair<QString, std::vector<ParadoxField>>> tables;
    // One SQLite table per Paradox table of the schema, summary-only ones left out, named after
    // the columns of its first CREATE statement with no declared types. tables keeps the parsed
    // fields for writing the .DB files afterwards.
    for (const SchemaObject& object : schemaObjects(SchemaDialect::Paradox)) {
        if (inSchemaScope(object.name, SchemaScope::SummaryOnly))
            continue;
        QString name;
        std::vector<ParadoxField> fields;
        parseParadoxCreate(object.statements.first(), &name, &fields);
        tables.emplace_back(name, fields);
        QStringList columns;
        for (const ParadoxField& field : fields)
            columns << field.name;
        const QByteArray create = QStringLiteral("CREATE TABLE %1 (%2)")
                                      .arg(name, columns.join(QLatin1Char(',')))
                                      .toUtf8();
        if (sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt* reductionRow = nullptr;
    sqlite3_stmt* itemRow = nullptr;
    // All rows go into one transaction with syncing off, since the file is only scratch.
    if (sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO BR_REDUCAOZ VALUES (?, ?, ?, ?, ?, ?)", -1,
                           &reductionRow, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT INTO BR_ITENS_RZ VALUES (?, ?, ?, ?, ?)", -1, &itemRow,
                           nullptr) != SQLITE_OK)
        fail();
    // SQLITE_TRANSIENT makes SQLite copy the text, because the UTF-8 buffer is gone once the
    // lambda returns.
    const auto bindText = [](sqlite3_stmt* stmt, int column, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    const DemoDataCounts counts = generateDemoData(shape, [&](const DemoReduction& reduction) {
        const QString day = reduction.dataMovimento.toString(Qt::ISODate);
        // Resets the statement before binding, so the one stepped for the previous row can be
        // bound again.
        sqlite3_reset(reductionRow);
        bindText(reductionRow, 1, day);
        bindText(reductionRow, 2, reduction.serial);
        bindText(reductionRow, 3, reduction.nCaixa);
        sqlite3_bind_int(reductionRow, 4, reduction.cooInicial);
        sqlite3_bind_int(reductionRow, 5, reduction.cooFinal);
        bindText(reductionRow, 6, reduction.modelo);
        sqlite3_step(reductionRow);
        for (const DemoItem& item : reduction.items) {
            sqlite3_reset(itemRow);
            bindText(itemRow, 1, day);
            bindText(itemRow, 2, reduction.serial);
            bindText(itemRow, 3, item.descricao);
            // Paradox keeps an empty Alpha field as NULL, the way the printers' program does.
            if (item.aliquota.isEmpty())
                sqlite3_bind_null(itemRow, 4);
            else
                bindText(itemRow, 4, item.aliquota);
            bindText(itemRow, 5, item.valor);
            sqlite3_step(itemRow);
        }
    });
    sqlite3_finalize(reductionRow);
    sqlite3_finalize(itemRow);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    try {
        for (const auto& [name, fields] : tables) {
            // A file of that name in any letter case is reused, so the table is replaced rather
            // than written beside it.
            const QString existing = findFileNoCase(folder, name + QStringLiteral(".DB"));
            writeParadoxTable(
                existing.isEmpty() ? QDir(folder).filePath(name + QStringLiteral(".DB")) : existing,
                fields, 1252, db, name);
        }
    } catch (...) {
        // Closes the scratch database before passing the error on.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    return counts;
}
