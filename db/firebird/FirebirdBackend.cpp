#include "db/firebird/FirebirdBackend.h"

#include "db/ConnectionSettings.h"
#include "db/DayPattern.h"
#include "db/DayTextTables.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <array>
#include <ibase.h>
#include <optional>

namespace {

// A server that takes the connection and then says nothing is given this long, against the
// client library's own 180 s.
constexpr int kConnectTimeoutSeconds = 15;

// The one row whose update, held uncommitted, is the run lock. Created by the schema.
const char* const kRunLockTable = "OrvekExecucao";
const char* const kRunLockStatement =
    "UPDATE OR INSERT INTO OrvekExecucao (Id, Inicio) VALUES (1, CURRENT_TIMESTAMP) MATCHING (Id)";

// The client library's status vector as one text.
QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS* next = status;
    while (fb_interpret(buffer, sizeof buffer, &next) > 0)
        parts.append(QString::fromUtf8(buffer));
    return parts.join(QLatin1Char(' '));
}

bool statusHas(const ISC_STATUS* status, ISC_STATUS code) {
    // Pairs of argument type and value, ending with isc_arg_end.
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end; i += 2)
        if (status[i] == isc_arg_gds && status[i + 1] == code)
            return true;
    return false;
}

// An attachment made with the client library directly, which lets it carry what Qt's driver
// cannot pass: a time limit on connecting.
class Attachment {
public:
    // Throws RuntimeError: the time-limit message when the server did not answer in time,
    // otherwise the client library's.
    Attachment(const QString& database, const QString& user, const QString& password) {
        QByteArray dpb;
        dpb.append(char(isc_dpb_version1));
        const auto addText = [&dpb](char item, const QByteArray& value) {
            dpb.append(item);
            dpb.append(char(qMin<qsizetype>(value.size(), 255)));
            dpb.append(value.left(255));
        };
        addText(isc_dpb_user_name, user.toUtf8());
        addText(isc_dpb_password, password.toUtf8());
        dpb.append(char(isc_dpb_connect_timeout));
        dpb.append(char(4));
        const ISC_LONG timeout = kConnectTimeoutSeconds;
        dpb.append(reinterpret_cast<const char*>(&timeout), sizeof timeout);
        const QByteArray name = database.toUtf8();
        ISC_STATUS_ARRAY status;
        QElapsedTimer elapsed;
        elapsed.start();
        if (isc_attach_database(status, short(name.size()), name.constData(), &m_handle,
                                short(dpb.size()), dpb.constData()) != 0) {
            m_handle = 0;
            // The library reports the time limit as a rejected connection.
            if (elapsed.elapsed() >= (kConnectTimeoutSeconds - 1) * 1000)
                throw RuntimeError(connectTimeoutMessage(database));
            throw RuntimeError(statusText(status));
        }
    }
    ~Attachment() {
        if (m_handle != 0) {
            ISC_STATUS_ARRAY status;
            isc_detach_database(status, &m_handle);
        }
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    isc_db_handle* handle() { return &m_handle; }

    static QString connectTimeoutMessage(const QString& database) {
        return QCoreApplication::translate("FirebirdBackend",
                                           "The Firebird server of %1 accepted the connection "
                                           "but did not answer within %2 seconds")
            .arg(database)
            .arg(kConnectTimeoutSeconds);
    }

private:
    isc_db_handle m_handle = 0;
};

// Holds the update of the lock row, on an attachment of its own, until destroyed; rolling it
// back leaves the row as it was. A run that dies loses its attachment, and the server rolls
// the update back.
class FirebirdRunLock final : public RunLock {
public:
    FirebirdRunLock(std::unique_ptr<Attachment> attachment, isc_tr_handle transaction,
                    std::shared_ptr<SilenceWatch> silence)
        : m_attachment(std::move(attachment)), m_transaction(transaction),
          m_silence(std::move(silence)) {}
    ~FirebirdRunLock() override {
        const SilenceWatch::Call call(*m_silence);
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_transaction);
        m_attachment.reset();
    }

private:
    std::unique_ptr<Attachment> m_attachment;
    isc_tr_handle m_transaction;
    // Also cuts this attachment when the server stops answering the run.
    std::shared_ptr<SilenceWatch> m_silence;
};

// Firebird's SQLDA type codes; the lowest bit only says the column may be NULL.
enum FirebirdType {
    Varying = 448,
    FixedText = 452,
    Double = 480,
    Float = 482,
    Timestamp = 510,
    Blob = 520,
    Time = 560,
    Date = 570,
    Long = 496,
    Short = 500,
    Int64 = 580,
};

// Inserts per EXECUTE BLOCK: past this, the round trip is a small part of each insert's cost.
// Firebird refuses a statement of more than 256 contexts, and each insert takes one.
constexpr int kInsertsPerBlock = 100;
// Firebird 3 takes a statement of at most 64 KiB of text.
constexpr qsizetype kBlockBytes = 65535;

const char* const kViewSuffix = "Entrada";
const char* const kDayException = "ORVEK_DIA_INVALIDO";

QString typeName(int type, int length, int scale) {
    switch (type) {
    case Varying:
        return QStringLiteral("VARCHAR");
    case FixedText:
        return QStringLiteral("CHAR");
    case Double:
        return QStringLiteral("DOUBLE PRECISION");
    case Float:
        return QStringLiteral("FLOAT");
    case Timestamp:
        return QStringLiteral("TIMESTAMP");
    case Blob:
        return QStringLiteral("BLOB");
    case Time:
        return QStringLiteral("TIME");
    case Date:
        return QStringLiteral("DATE");
    case Long:
    case Short:
    case Int64:
        if (scale != 0)
            return QStringLiteral("NUMERIC with %1 decimal places").arg(scale);
        return type == Long    ? QStringLiteral("INTEGER")
               : type == Short ? QStringLiteral("SMALLINT")
                               : QStringLiteral("BIGINT");
    default:
        return QStringLiteral("type %1 of %2 bytes").arg(type).arg(length);
    }
}

// A parametrised block's message and text stay below Firebird 3's 64 KiB for each.
constexpr qsizetype kBlockMessageBytes = 60000;
// A text value longer than this goes as literal text: its parameter would pass the 32 KiB of a
// VARCHAR in UTF8.
constexpr qsizetype kLongestBoundText = 4000;

// A plain number literal taken apart: *integer without leading zeros, *fraction as written.
// False for what a block cannot carry as Firebird reads the literal: an exponent (a DOUBLE
// PRECISION literal) or more than 18 digits.
bool exactNumber(const QString& literal, bool* negative, QString* integer, QString* fraction) {
    if (literal.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return false;
    QStringView rest(literal);
    *negative = rest.startsWith(QLatin1Char('-'));
    if (*negative)
        rest = rest.mid(1);
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    QStringView whole = point >= 0 ? rest.left(point) : rest;
    while (whole.startsWith(QLatin1Char('0')))
        whole = whole.mid(1);
    *integer = whole.toString();
    *fraction = point >= 0 ? rest.mid(point + 1).toString() : QString();
    return integer->size() + fraction->size() <= 18;
}

// How a block carries one value: its text (for a number, one whose reading equals the
// literal's) and, for a Decimal, the digits around its point.
struct CarriedValue {
    QString text;
    qsizetype integerDigits = 0;
    qsizetype fractionDigits = 0;
};

// The values of a row as a block carries them; false when the row must go as literal text.
// With `days`, a Day goes as its day, which the pattern must read its text as.
bool carry(const StatementShape& shape, const BoundRow& row, const DayPattern* days,
           std::vector<CarriedValue>* values) {
    values->resize(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const BoundValue& value = row[i];
        CarriedValue& carried = (*values)[i];
        switch (shape.kinds()[i]) {
        case BoundKind::Integer:
            break;
        case BoundKind::Day:
            if (days != nullptr) {
                if (!value.day.isValid() || days->read(value.text) != value.day)
                    return false;
                break;
            }
            [[fallthrough]];
        case BoundKind::Text:
            if (value.text.size() > kLongestBoundText)
                return false;
            carried.text = value.text;
            break;
        case BoundKind::Decimal:
        case BoundKind::NumberText: {
            bool negative = false;
            QString integer;
            QString fraction;
            if (!StatementShape::isPlainNumber(value.text) ||
                !exactNumber(value.text, &negative, &integer, &fraction))
                return false;
            const auto nonZero = [](QChar c) { return c != QLatin1Char('0'); };
            const bool zero = std::none_of(integer.cbegin(), integer.cend(), nonZero) &&
                              std::none_of(fraction.cbegin(), fraction.cend(), nonZero);
            // What a text column stores of the literal is Firebird's text of an INTEGER, or
            // of a NUMERIC with as many decimals as the literal writes: no leading zeros, a
            // "0" before the point, no sign on zero. A Decimal's text only has to read as the
            // same number.
            carried.text = (negative && !zero ? QStringLiteral("-") : QString()) +
                           (integer.isEmpty() ? QStringLiteral("0") : integer) +
                           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
            carried.integerDigits = integer.size();
            carried.fractionDigits = fraction.size();
            break;
        }
        }
    }
    return true;
}

// Whether rows of `other` can go in a block started by rows of `shape`: the same insert around
// the values, each declared alike. A text and a number into a text column are both carried as
// the text the column stores.
bool sharesBlock(const StatementShape& shape, const StatementShape& other) {
    if (&shape == &other)
        return true;
    if (shape.pieces() != other.pieces() || shape.kinds().size() != other.kinds().size())
        return false;
    const auto asText = [](BoundKind kind) {
        return kind == BoundKind::NumberText ? BoundKind::Text : kind;
    };
    for (std::size_t c = 0; c < shape.kinds().size(); ++c)
        if (asText(shape.kinds()[c]) != asText(other.kinds()[c]))
            return false;
    return true;
}

// The declared length of a text parameter: a power of two, so that few blocks serve all.
qsizetype declaredLength(qsizetype longest) {
    qsizetype length = 8;
    while (length < longest)
        length *= 2;
    return length;
}

} // namespace

FirebirdBackend::FirebirdBackend(const QStringList& params)
    : QtSqlBackend(QStringLiteral("QIBASE")), m_params(params) {}

void FirebirdBackend::beforeOpen() {
    // Qt's driver cannot limit the time it waits for the server: an attachment that can is made
    // first, and dropped. Any other failure is left to Qt's driver to report, in its words.
    try {
        const Attachment probe(paramValue(m_params, QStringLiteral("SERVER NAME")),
                               paramValue(m_params, QStringLiteral("USER NAME")),
                               paramValue(m_params, QStringLiteral("PASSWORD")));
    } catch (const RuntimeError& error) {
        const QString timeout =
            Attachment::connectTimeoutMessage(paramValue(m_params, QStringLiteral("SERVER NAME")));
        if (error.message() == timeout)
            throw;
    }
}

std::unique_ptr<RunLock> FirebirdBackend::lockRun(const RunLockWait& wait) {
    if (!isOpen())
        throw RuntimeError(QStringLiteral("The database is not open"));
    const QString database = paramValue(m_params, QStringLiteral("SERVER NAME"));
    // The run commits on its own attachment as it goes; the lock's transaction must outlive
    // those commits.
    std::unique_ptr<Attachment> attachment;
    silence()->adoptSocketsOf([&] {
        attachment = std::make_unique<Attachment>(database,
                                                  paramValue(m_params, QStringLiteral("USER NAME")),
                                                  paramValue(m_params, QStringLiteral("PASSWORD")));
    });
    return waitForRunLock(wait, database, [&]() -> std::unique_ptr<RunLock> {
        return watched([&]() -> std::unique_ptr<RunLock> {
            // No wait: a row held by another run fails at once, and is tried again a little later.
            static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                       isc_tpb_rec_version, isc_tpb_nowait};
            ISC_STATUS_ARRAY status;
            isc_tr_handle transaction = 0;
            if (isc_start_transaction(status, &transaction, 1, attachment->handle(),
                                      short(sizeof tpb), tpb) != 0) {
                throw RuntimeError(statusText(status));
            }
            if (isc_dsql_execute_immediate(status, attachment->handle(), &transaction, 0,
                                           kRunLockStatement, SQL_DIALECT_V6, nullptr) == 0) {
                return std::make_unique<FirebirdRunLock>(std::move(attachment), transaction,
                                                         silence());
            }
            const bool busy = statusHas(status, isc_lock_conflict) ||
                              statusHas(status, isc_update_conflict) ||
                              statusHas(status, isc_deadlock);
            const bool missing = statusHas(status, isc_dsql_relation_err);
            const QString text = statusText(status);
            ISC_STATUS_ARRAY rollbackStatus;
            isc_rollback_transaction(rollbackStatus, &transaction);
            if (busy) {
                return nullptr;
            }
            if (missing) {
                throw RuntimeError(ErrorKind::LockTableMissing,
                                   QCoreApplication::translate(
                                       "FirebirdBackend", "This database lacks the table %1 that "
                                                          "keeps two export runs from writing at "
                                                          "once. Nothing was written")
                                       .arg(QLatin1String(kRunLockTable)));
            }
            throw RuntimeError(text);
        });
    });
}

QString FirebirdBackend::connectFailure(const QString& engineText, qint64 elapsedMs) const {
    Q_UNUSED(elapsedMs);
    // The server's own words after ours: they say what failed, ours where and what to do.
    return QCoreApplication::translate(
               "FirebirdBackend",
               "Could not connect to the Firebird database %1 (Caminho in %3): check "
               "that its server is running and reachable, and the database path or alias and "
               "the password of SYSDBA. The server said: %2")
        .arg(paramValue(m_params, QStringLiteral("SERVER NAME")), engineText, settingsFileName());
}

QString FirebirdBackend::silenceMessage(qint64 seconds) const {
    return QCoreApplication::translate(
               "FirebirdBackend",
               "The Firebird server of %1 did not answer for %2 seconds, so the run stopped "
               "waiting for it: the server may be stopped or out of reach, or another program "
               "may hold a lock the run needs")
        .arg(paramValue(m_params, QStringLiteral("SERVER NAME")))
        .arg(seconds);
}

void FirebirdBackend::configure(QSqlDatabase& db) const {
    // The client library reads host, port and path (or alias) from the one string itself.
    db.setDatabaseName(paramValue(m_params, QStringLiteral("SERVER NAME")));
    db.setUserName(paramValue(m_params, QStringLiteral("USER NAME")));
    db.setPassword(paramValue(m_params, QStringLiteral("PASSWORD")));
}

void FirebirdBackend::setDayPattern(const DayPattern& pattern) {
    // An empty order makes ORVEK_DIA refuse every day, as no reading would be right.
    m_dayOrder = pattern.order();
    m_dayPatternText = pattern.text();
    m_dayPattern = std::make_unique<DayPattern>(pattern);
    if (isOpen())
        storeDayPattern();
}

void FirebirdBackend::storeDayPattern() {
    QSqlQuery query(writer());
    if (!query.prepare(QStringLiteral(
            "SELECT RDB$SET_CONTEXT('USER_SESSION', 'ORVEK_DAY_ORDER', ?), "
            "RDB$SET_CONTEXT('USER_SESSION', 'ORVEK_DAY_PATTERN', ?) FROM RDB$DATABASE")))
        throw RuntimeError(message(query.lastError()));
    query.addBindValue(m_dayOrder);
    query.addBindValue(m_dayPatternText);
    // The select list, and so the setting, is evaluated when the row is fetched.
    if (!query.exec() || !query.next())
        throw RuntimeError(message(query.lastError()));
}

void FirebirdBackend::afterOpen() {
    // The attachment's handle, for the client library to cancel a call on it from the watch's
    // thread; the handle is a number the library checks, so a stale one only fails.
    const QVariant handle = writer().driver()->handle();
    // Qt registers the handle's type under its own name, an alias of the integer it is.
    if (handle.metaType() == QMetaType::fromType<isc_db_handle>()) {
        const isc_db_handle attachment = *static_cast<const isc_db_handle*>(handle.constData());
        silence()->setCancel([attachment] {
            ISC_STATUS_ARRAY status;
            isc_db_handle copy = attachment;
            fb_cancel_operation(status, &copy, fb_cancel_raise);
        });
    }
    storeDayPattern();
    m_blocks.clear();
    m_convertedTargets.clear();
    for (const char* table : kDayTextTables) {
        const QString target = QString::fromLatin1(table);
        if (hasObject(target + QLatin1String(kViewSuffix)))
            m_convertedTargets.append(target);
    }
}

QString FirebirdBackend::route(const QString& sql) {
    qsizetype tableEnd = 0;
    const QString table = dayTextInsertTarget(sql, &tableEnd);
    if (table.isEmpty())
        return sql;
    if (!m_convertedTargets.contains(table, Qt::CaseInsensitive)) {
        // The schema may have been completed since the connection opened.
        if (!hasObject(table + QLatin1String(kViewSuffix))) {
            throw RuntimeError(QCoreApplication::translate(
                                   "FirebirdBackend",
                                   "This database cannot store the days of inserts into %1: it "
                                   "lacks the view %1%2 that reads their day text (create it from "
                                   "schema/firebird.sql). Nothing was written")
                                   .arg(table, QLatin1String(kViewSuffix)));
        }
        m_convertedTargets.append(table);
    }
    QString routed = sql;
    routed.insert(tableEnd, QLatin1String(kViewSuffix));
    return routed;
}

int FirebirdBackend::statementsPerBatch() const {
    return kInsertsPerBlock;
}

Backend::BatchResult FirebirdBackend::runBatch(const QStringList& statements) {
    if (!isOpen() || !inTransaction())
        return {};
    static const QString head = QStringLiteral("EXECUTE BLOCK AS BEGIN\n");
    static const QString tail = QStringLiteral("END");
    QByteArray utf8;
    qsizetype executed = 0;
    while (executed < statements.size()) {
        QString block = head;
        qsizetype bytes = head.size() + tail.size();
        qsizetype end = executed;
        for (; end < statements.size(); ++end) {
            // Each insert as route() sends it alone; whatever the block cannot hold as it would
            // be sent alone (a refusal of route(), anything but one literal insert) is left out.
            QString routed;
            try {
                routed = route(statements[end]);
            } catch (const RuntimeError&) {
                break;
            }
            if (!batchable(routed, &utf8) || bytes + utf8.size() + 2 > kBlockBytes)
                break;
            bytes += utf8.size() + 2;
            block += routed;
            block += QStringLiteral(";\n");
        }
        if (end == executed)
            return {executed, false};
        block += tail;
        QSqlQuery query(writer());
        if (!query.exec(block))
            return {executed, false};
        executed = end;
    }
    return {executed, false};
}

FirebirdBackend::~FirebirdBackend() = default;

void FirebirdBackend::startTransaction() {
    // Qt's driver ties a prepared statement to the transaction it was prepared in: executed in
    // the next one it fails ("invalid transaction handle"), and every row of its batch would go
    // alone as literal text.
    m_blocks.clear();
    QtSqlBackend::startTransaction();
}

void FirebirdBackend::close() {
    // The prepared blocks belong to the connection the base class closes.
    m_blocks.clear();
    QtSqlBackend::close();
}

Backend::BoundResult FirebirdBackend::executeBound(std::span<const ShapedRow> rows) {
    if (!isOpen() || !inTransaction() || rows.empty())
        return QtSqlBackend::executeBound(rows);
    // Reading a day text on the server (the view's trigger and ORVEK_DIA) costs more than the
    // insert itself; the day the text stands for, checked to be the one the pattern reads,
    // goes into the table's DATE directly.
    const DayPattern* days = m_dayPattern && m_dayPattern->valid() ? m_dayPattern.get() : nullptr;
    return watched([&]() -> BoundResult {
        std::vector<std::vector<CarriedValue>> carried;
        std::vector<CarriedValue> values;
        std::size_t executed = 0;
        while (executed < rows.size()) {
            // A block holds rows of shapes that share its columns, starting with the next row's.
            const StatementShape& shape = *rows[executed].shape;
            const std::vector<BoundKind>& kinds = shape.kinds();
            const QStringList& pieces = shape.pieces();
            // The shape as route() sends its rows; a refusal of route() is left to the literal
            // text.
            QString head;
            try {
                const QString routed = route(shape.parameterised());
                head = routed.left(routed.size() -
                                   (shape.parameterised().size() - pieces.first().size()));
            } catch (const RuntimeError&) {
                BoundResult rest = QtSqlBackend::executeBound(rows.subspan(executed));
                rest.executed += qsizetype(executed);
                return rest;
            }
            if (days != nullptr)
                head = pieces.first();
            const std::size_t columns = kinds.size();
            // The next rows a block can carry, and how each column is declared for them.
            carried.clear();
            std::vector<qsizetype> longest(columns, 0);
            std::vector<qsizetype> integerDigits(columns, 0);
            std::vector<qsizetype> fractionDigits(columns, 0);
            for (std::size_t r = executed;
                 r < rows.size() && carried.size() < std::size_t(kInsertsPerBlock); ++r) {
                if (!sharesBlock(shape, *rows[r].shape) ||
                    !carry(*rows[r].shape, rows[r].values, days, &values))
                    break;
                std::vector<qsizetype> nextLongest = longest;
                std::vector<qsizetype> nextInteger = integerDigits;
                std::vector<qsizetype> nextFraction = fractionDigits;
                qsizetype nextRowBytes = 0;
                bool fits = true;
                for (std::size_t c = 0; c < columns; ++c) {
                    nextLongest[c] = qMax(nextLongest[c], values[c].text.size());
                    nextInteger[c] = qMax(nextInteger[c], values[c].integerDigits);
                    nextFraction[c] = qMax(nextFraction[c], values[c].fractionDigits);
                    if (kinds[c] == BoundKind::Decimal && nextInteger[c] + nextFraction[c] > 18)
                        fits = false;
                    // A VARCHAR in UTF8 takes four bytes a character, its length and a null flag.
                    const bool fixed = kinds[c] == BoundKind::Integer ||
                                       (kinds[c] == BoundKind::Day && days != nullptr);
                    nextRowBytes += fixed ? 8 : 4 * declaredLength(nextLongest[c]) + 8;
                }
                if (!fits || nextRowBytes * qsizetype(carried.size() + 1) > kBlockMessageBytes)
                    break;
                longest = std::move(nextLongest);
                integerDigits = std::move(nextInteger);
                fractionDigits = std::move(nextFraction);
                carried.push_back(values);
            }
            if (carried.empty())
                return {{qsizetype(executed), false}, QString()};
            // The block's text, kept below Firebird's 64 KiB: the declarations, then one
            // insert per row as route() would send it, with parameters for literals. A tax
            // code and a rate are both carried as the text Aliquota stores, so that rows of
            // either form make the same block.
            // What the block's text depends on: building the text of a hundred inserts costs
            // more than binding their values, so it is built only for a block not yet prepared.
            QString key = head;
            key += QChar(0);
            for (std::size_t c = 0; c < columns; ++c) {
                const bool text = kinds[c] == BoundKind::NumberText;
                key += QLatin1Char(char('a' + int(text ? BoundKind::Text : kinds[c])));
                key += QString::number(declaredLength(longest[c]));
                key += QLatin1Char(',');
                key += QString::number(fractionDigits[c]);
            }
            key += QLatin1Char('/');
            key += QString::number(carried.size());
            PreparedBlock& block = m_blocks[key];
            if (!block.query) {
                QString declarations;
                QString inserts;
                std::size_t taken = 0;
                for (; taken < carried.size(); ++taken) {
                    QString declaration;
                    QString insert = head;
                    for (std::size_t c = 0; c < columns; ++c) {
                        const QString name = QStringLiteral("a%1").arg(taken * columns + c);
                        declaration += declarations.isEmpty() && declaration.isEmpty()
                                           ? QString()
                                           : QStringLiteral(", ");
                        switch (kinds[c]) {
                        case BoundKind::Integer:
                            declaration += name + QStringLiteral(" INTEGER = ?");
                            insert += QLatin1Char(':') + name;
                            break;
                        case BoundKind::Day:
                            if (days != nullptr) {
                                declaration += name + QStringLiteral(" DATE = ?");
                                insert += QLatin1Char(':') + name;
                                break;
                            }
                            [[fallthrough]];
                        case BoundKind::Text:
                        case BoundKind::NumberText:
                            declaration += QStringLiteral("%1 VARCHAR(%2) CHARACTER SET UTF8 = ?")
                                               .arg(name)
                                               .arg(declaredLength(longest[c]));
                            insert += QLatin1Char(':') + name;
                            break;
                        case BoundKind::Decimal:
                            declaration += QStringLiteral("%1 VARCHAR(%2) = ?")
                                               .arg(name)
                                               .arg(declaredLength(longest[c]));
                            // The literal's own type: a NUMERIC with as many decimals as it
                            // writes, which holds every value of the block exactly.
                            insert += QStringLiteral("CAST(:%1 AS NUMERIC(18, %2))")
                                          .arg(name)
                                          .arg(fractionDigits[c]);
                            break;
                        }
                        insert += pieces[qsizetype(c) + 1];
                    }
                    insert += QStringLiteral(";\n");
                    // Names, pieces and types are ASCII: a character is a byte.
                    if (declarations.size() + declaration.size() + inserts.size() + insert.size() +
                            64 >
                        kBlockBytes)
                        break;
                    declarations += declaration;
                    inserts += insert;
                }
                const QString text = QStringLiteral("EXECUTE BLOCK (") + declarations +
                                     QStringLiteral(")\nAS BEGIN\n") + inserts +
                                     QStringLiteral("END");
                auto query = std::make_unique<QSqlQuery>(writer());
                if (!query->prepare(text)) {
                    m_blocks.erase(key);
                    return {{qsizetype(executed), false}, QString()};
                }
                block.query = std::move(query);
                block.rows = taken;
            }
            QSqlQuery* const query = block.query.get();
            const std::size_t taken = block.rows;
            int parameter = 0;
            for (std::size_t r = 0; r < taken; ++r) {
                const BoundRow& row = rows[executed + r].values;
                for (std::size_t c = 0; c < columns; ++c)
                    if (kinds[c] == BoundKind::Integer)
                        query->bindValue(parameter++, row[c].integer);
                    else if (kinds[c] == BoundKind::Day && days != nullptr)
                        query->bindValue(parameter++, row[c].day);
                    else
                        query->bindValue(parameter++, carried[r][c].text);
            }
            // The server undoes the whole block when any insert of it fails.
            if (!query->exec())
                return {{qsizetype(executed), false}, QString()};
            executed += taken;
        }
        return {{qsizetype(executed), false}, QString()};
    });
}

bool FirebirdBackend::hasObject(const QString& name) {
    if (!isOpen()) {
        throw RuntimeError(
            QCoreApplication::translate("FirebirdBackend", "The database is not open"));
    }
    const SilenceWatch::Call call(*silence());
    QSqlQuery query(writer());
    const QString sql =
        QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ? UNION ALL "
                       "SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ? UNION ALL "
                       "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ? UNION ALL "
                       "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ? UNION ALL "
                       "SELECT 1 FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = ?");
    if (!query.prepare(sql))
        throw RuntimeError(message(query.lastError()));
    // Unquoted names are stored in upper case.
    for (int i = 0; i < 5; ++i)
        query.addBindValue(name.toUpper());
    if (!query.exec())
        throw RuntimeError(message(query.lastError()));
    return query.next();
}

ColumnInfo FirebirdBackend::describe(const QSqlField& field) const {
    const int type = field.typeID() & ~1;
    const int scale = field.precision();
    ColumnClass columnClass = ColumnClass::Other;
    switch (type) {
    case Varying:
    case FixedText:
        columnClass = ColumnClass::Text;
        break;
    case Long:
    case Short:
        columnClass = scale == 0 ? ColumnClass::Integer : ColumnClass::Other;
        break;
    case Date:
    case Time:
    case Timestamp:
        columnClass = ColumnClass::DateTime;
        break;
    default:
        break;
    }
    return {field.name(), columnClass, typeName(type, field.length(), scale)};
}

QString FirebirdBackend::message(const QSqlError& error) const {
    const QString text = QtSqlBackend::message(error);
    // The day reader's own refusal says all the user needs; drop the engine's call trail.
    const qsizetype mark = text.indexOf(QLatin1String(kDayException));
    if (mark >= 0) {
        QString own = text.mid(mark + qsizetype(qstrlen(kDayException)));
        own.remove(QRegularExpression(QStringLiteral("^\\s*-\\s*")));
        const qsizetype trail = own.indexOf(QLatin1String(" - At "));
        return trail >= 0 ? own.left(trail) : own;
    }
    return text;
}
