/*
 * Runs the tool's statements, source queries and transactions through a Qt SQL driver, on a
 * statement ("writer") connection and, when the subclass asks for it, a separate reading
 * connection, each under a per-instance Qt connection name. Inside a transaction each statement is
 * wrapped in the subclass's savepoint so that a rejected one is undone alone. On one-text engines
 * that savepoint stays set between statements, and each statement goes out with the release and
 * the next set. runBatch joins literal inserts into one such text. Every server call runs under
 * the shared SilenceWatch through watched(), so an error that follows the limit's expiry is
 * reported as silence. Cursors read on reader() and hold the same watch.
 */
#include "db/qtsql/QtSqlBackend.h"

#include "db/DecimalText.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <limits>

namespace {

// Numbers names upward from 1: the first backend gets "orvek-1" for its writer and, through the
// constructor, "orvek-1-read" for its reader.
QString uniqueConnectionName() {
    static int counter = 0;
    return QStringLiteral("orvek-%1").arg(++counter);
}

// Does nothing for an unregistered name, so close() and reconnect() call it whether or not the
// connection was ever made; database(name, false) fetches the handle without opening it.
void removeConnection(const QString& name) {
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

class QtSqlCursor final : public Cursor {
public:
    QtSqlCursor(QtSqlBackend& owner, const QSqlDatabase& db, std::shared_ptr<SilenceWatch> watch)
        : Cursor(owner), m_query(db), m_watch(std::move(watch)) {}
    ~QtSqlCursor() override { release(); }

    // Prepares, binds the dates positionally, executes and then records the columns; a statement
    // that is not a SELECT is refused after it has run. The query is forward-only unless the
    // engine wants a static cursor.
    void start(const QString& sql, const std::vector<QDate>& params, bool staticCursor,
               const std::function<ColumnInfo(const QSqlField&)>& describe,
               const std::function<QString(const QSqlError&)>& message) {
        const SilenceWatch::Call call(*m_watch);
        m_message = message;
        m_query.setForwardOnly(!staticCursor);
        if (!m_query.prepare(sql))
            throw RuntimeError(m_message(m_query.lastError()));
        for (const QDate& day : params)
            m_query.addBindValue(day);
        if (!m_query.exec())
            throw RuntimeError(m_message(m_query.lastError()));
        if (!m_query.isSelect())
            throw RuntimeError(
                QCoreApplication::translate("QtSqlBackend", "The query returns no rows"));
        const QSqlRecord record = m_query.record();
        m_columns.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            m_columns.push_back(describe(record.field(i)));
        // Fetches the first row so eof() and the value accessors are valid as soon as start
        // returns; an empty result sets m_eof here.
        step();
    }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    // A cursor the backend has detached reads as ended even when rows remain.
    bool eof() const override { return m_eof || !attached(); }
    void next() override {
        if (!eof())
            step();
    }
    bool isNull(int column) const override { return m_query.isNull(column); }
    QString text(int column) const override { return m_query.value(column).toString(); }
    // Doubles go through floatDecimalText, which sets *exact itself; any other variant, such as
    // the VARCHAR text that exactDecimal() asks for, counts as the engine's exact digits.
    QString decimalText(int column, bool* exact) const override {
        const QVariant value = m_query.value(column);
        if (value.metaType().id() == QMetaType::Double)
            return floatDecimalText(value.toDouble(), exact);
        *exact = true;
        return value.toString();
    }
    // Fails both for text that is no number and for values outside 32 bits; for example,
    // 2147483648 passes toLongLong but exceeds the maximum, so the error names the column.
    qint32 integer(int column) const override {
        const QVariant value = m_query.value(column);
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok || number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max()) {
            throw RuntimeError(
                QCoreApplication::translate("QtSqlBackend",
                                            "Column %1 holds '%2', which is not a 32-bit integer")
                    .arg(m_columns[column].name, value.toString()));
        }
        return qint32(number);
    }
    // A date becomes its midnight, and a bare time is placed on the day of zeroDateTime().
    QDateTime dateTime(int column) const override {
        const QVariant value = m_query.value(column);
        switch (value.metaType().id()) {
        case QMetaType::QDate:
            return QDateTime(value.toDate(), QTime(0, 0));
        case QMetaType::QTime:
            return QDateTime(zeroDateTime().date(), value.toTime());
        case QMetaType::QDateTime:
            return value.toDateTime();
        default:
            throw RuntimeError(QCoreApplication::translate(
                                   "QtSqlBackend", "Column %1 holds '%2', which is not a date")
                                   .arg(m_columns[column].name, value.toString()));
        }
    }

private:
    // QSqlQuery::next() returns false both at the end and on an error; lastError() tells them
    // apart. m_eof is set first, so a cursor that threw reads as ended.
    void step() {
        const SilenceWatch::Call call(*m_watch);
        if (m_query.next())
            return;
        m_eof = true;
        if (m_query.lastError().isValid())
            throw RuntimeError(m_message(m_query.lastError()));
    }

    // Replacing the query drops this cursor's hold on the connection, which close() and
    // reconnect() remove after releasing the cursors.
    void releaseResources() override {
        const SilenceWatch::Call call(*m_watch);
        m_query.finish();
        m_query = QSqlQuery();
        m_eof = true;
    }

    QSqlQuery m_query;
    bool m_eof = false;
    std::vector<ColumnInfo> m_columns;
    std::function<QString(const QSqlError&)> m_message;
    std::shared_ptr<SilenceWatch> m_watch;
};

// Every call to the server is bounded by serverCallLimit(), and the reader's name derives from the
// writer's so that both stay unique per instance.
QtSqlBackend::QtSqlBackend(const QString& qtDriver)
    : m_silence(std::make_shared<SilenceWatch>(serverCallLimit())), m_qtDriver(qtDriver),
      m_writerName(uniqueConnectionName()), m_readerName(m_writerName + QStringLiteral("-read")) {}

QtSqlBackend::~QtSqlBackend() {
    // close() is virtual no more here, but it only uses this class's members.
    QtSqlBackend::close();
}

QSqlDatabase QtSqlBackend::writer() const {
    return QSqlDatabase::database(m_writerName, false);
}

// Without a connection of its own, cursors share the writer. Otherwise the reader is registered on
// first use and opened on demand, inside adoptSocketsOf so the watch can cut it too, and it stays
// open until close() or reconnect() removes it.
QSqlDatabase QtSqlBackend::reader() {
    if (!readsOnOwnConnection())
        return writer();
    if (!QSqlDatabase::contains(m_readerName)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_qtDriver, m_readerName);
        configureReader(db);
    }
    QSqlDatabase db = QSqlDatabase::database(m_readerName, false);
    QElapsedTimer elapsed;
    elapsed.start();
    bool opened = db.isOpen();
    if (!opened) {
        m_silence->adoptSocketsOf([&] { opened = db.open(); });
        if (!opened)
            throw RuntimeError(connectFailure(message(db.lastError()), elapsed.elapsed()));
        watched([&] { readerOpened(db); });
    }
    return db;
}

// Once the watch has expired, the driver's error is only the effect of the cut connection, so the
// cut's reason replaces it.
QString QtSqlBackend::errorText(const QSqlError& error) const {
    if (m_silence->expired())
        return cutMessage();
    return message(error);
}

// The limit is in milliseconds: a limit of 30000 ms is reported as 30 seconds.
QString QtSqlBackend::cutMessage() const {
    // The words of a run stopped between two rows.
    if (m_silence->stopped())
        return QCoreApplication::translate("ExportRun", "interrupted");
    return silenceMessage(m_silence->limit().count() / 1000);
}

// Prefers the engine's own text and falls back to the driver's when the engine gave none or only
// whitespace.
QString QtSqlBackend::message(const QSqlError& error) const {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText() : text;
}

// The order is driver check, beforeOpen(), connectWriter(), then afterOpen(); a refusal from
// afterOpen closes again, so isOpen() is false and open() can be tried once more.
void QtSqlBackend::open() {
    if (isOpen())
        return;
    if (!QSqlDatabase::isDriverAvailable(m_qtDriver))
        throw RuntimeError(QCoreApplication::translate("QtSqlBackend",
                                                       "The Qt SQL driver %1 is not installed: "
                                                       "install the Debian package %2")
                               .arg(m_qtDriver, qtSqlDriverPackage(m_qtDriver)));
    beforeOpen();
    connectWriter();
    try {
        afterOpen();
    } catch (const RuntimeError&) {
        close();
        throw;
    }
}

// The inner scope ends the QSqlDatabase handle before removeConnection runs, and the failure is
// carried out as text; a null string means the connection opened.
void QtSqlBackend::connectWriter() {
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_qtDriver, m_writerName);
        configure(db);
        QElapsedTimer elapsed;
        elapsed.start();
        bool opened = false;
        m_silence->adoptSocketsOf([&] { opened = db.open(); });
        if (!opened)
            failure = connectFailure(message(db.lastError()), elapsed.elapsed());
    }
    if (!failure.isNull()) {
        removeConnection(m_writerName);
        throw RuntimeError(failure);
    }
}

// Cursors are released first, because they hold queries on the connections about to be removed;
// the reader opens again lazily with the new settings.
void QtSqlBackend::reconnect() {
    releaseCursors();
    removeConnection(m_readerName);
    removeConnection(m_writerName);
    m_silence->forget();
    connectWriter();
}

// The watch covers the rollback and the removals, so a silent server cannot hold close()
// indefinitely.
void QtSqlBackend::close() {
    {
        const SilenceWatch::Call call(*m_silence);
        releaseCursors();
        if (m_inTransaction) {
            writer().rollback();
            m_inTransaction = false;
        }
        m_savepointSet = false;
        removeConnection(m_readerName);
        removeConnection(m_writerName);
    }
    m_silence->forget();
}

bool QtSqlBackend::isOpen() const {
    return QSqlDatabase::contains(m_writerName) && writer().isOpen();
}

void QtSqlBackend::run(const QString& sql) {
    watched([&] {
        QSqlQuery query(writer());
        if (!query.exec(sql))
            throw RuntimeError(message(query.lastError()));
    });
}

QVariant QtSqlBackend::scalar(const QString& sql) {
    return watched([&] {
        QSqlQuery query(writer());
        if (!query.exec(sql))
            throw RuntimeError(message(query.lastError()));
        const QVariant value = query.next() ? query.value(0) : QVariant();
        if (query.lastError().isValid())
            throw RuntimeError(message(query.lastError()));
        return value;
    });
}

void QtSqlBackend::execute(const QString& sql, const std::vector<QDate>& params) {
    watched([&] { executeStatement(sql, params); });
}

void QtSqlBackend::executeStatement(const QString& sql, const std::vector<QDate>& params) {
    if (!isOpen())
        throw RuntimeError(QCoreApplication::translate("QtSqlBackend", "The database is not open"));
    const QString statement = route(sql);
    // Outside a transaction the guard is empty and the statement runs bare.
    const Savepoint guard = m_inTransaction ? savepoint() : Savepoint{};
    // When the savepoint around the statement cannot be set, undone or released, the engine may
    // have aborted the whole transaction: abandonTransaction() ends it.
    const bool oneText = guard.oneText && params.empty() && !guard.release.isEmpty();
    // oneText needs a statement without parameters, because prepared statements cannot share a
    // text. When the previous one-text statement left the savepoint set, no extra round trip is
    // made.
    if (!guard.set.isEmpty() && !(oneText && m_savepointSet)) {
        try {
            run(guard.set);
        } catch (const RuntimeError& error) {
            throw abandonTransaction(error.message());
        }
        if (oneText)
            m_savepointSet = true;
    }
    QSqlQuery query(writer());
    bool ok;
    // For example, "INSERT ...;\nRELEASE ...;\nSAVEPOINT ..." keeps the change and re-arms the
    // savepoint for the next statement in one call.
    if (oneText) {
        ok = query.exec(statement + QStringLiteral(";\n") + guard.release + QStringLiteral(";\n") +
                        guard.set);
    } else if (params.empty()) {
        ok = query.exec(statement);
    } else {
        ok = query.prepare(statement);
        for (const QDate& day : params)
            query.addBindValue(day);
        ok = ok && query.exec();
    }
    // The savepoint is rolled back so only this statement is lost; failing that, the whole
    // transaction is abandoned.
    if (!ok) {
        const QString text = message(query.lastError());
        query.finish();
        if (!guard.set.isEmpty()) {
            try {
                run(guard.undo);
            } catch (const RuntimeError& undo) {
                throw abandonTransaction(text + QCoreApplication::translate(
                                                    "QtSqlBackend", " (and undoing it failed: %1)")
                                                    .arg(undo.message()));
            }
        }
        throw RuntimeError(text);
    }
    if (!guard.release.isEmpty() && !oneText) {
        try {
            run(guard.release);
        } catch (const RuntimeError& error) {
            throw abandonTransaction(error.message());
        }
    }
}

void QtSqlBackend::keepSavepointSet() {
    if (m_savepointSet)
        return;
    try {
        run(savepoint().set);
    } catch (const RuntimeError& error) {
        throw abandonTransaction(error.message());
    }
    m_savepointSet = true;
}

// Success releases and sets again in one round trip, so the savepoint stays set for the next work.
void QtSqlBackend::closeKeptSavepoint(bool succeeded, const QString& failure) {
    const Savepoint guard = savepoint();
    if (succeeded) {
        try {
            run(guard.release + QStringLiteral(";\n") + guard.set);
        } catch (const RuntimeError& error) {
            throw abandonTransaction(error.message());
        }
        return;
    }
    try {
        run(guard.undo);
    } catch (const RuntimeError& undo) {
        throw abandonTransaction(
            failure + QCoreApplication::translate("QtSqlBackend", " (and undoing it failed: %1)")
                          .arg(undo.message()));
    }
}

// rollback() clears the transaction flags before calling the server, so a rollback error is
// swallowed with the backend already out of the transaction. The error is returned, not thrown, so
// callers write "throw abandonTransaction(...)".
RuntimeError QtSqlBackend::abandonTransaction(const QString& text) {
    try {
        rollback();
    } catch (const RuntimeError&) {
    }
    return RuntimeError(
        text + QCoreApplication::translate("QtSqlBackend", " (the transaction was rolled back)"));
}

// m_split is reused across calls and receives the split literals as a side effect.
bool QtSqlBackend::batchable(const QString& sql, QByteArray* utf8) {
    *utf8 = sql.toUtf8();
    return splitLiterals(*utf8, m_split);
}

// A result of 1 tells the caller to send every statement alone.
int QtSqlBackend::statementsPerBatch() const {
    // Past a hundred or so, a longer text gains little: the round trip is then a small part of
    // each statement's cost.
    constexpr int kStatementsPerText = 100;
    const Savepoint guard = savepoint();
    return guard.oneText && !guard.release.isEmpty() ? kStatementsPerText : 1;
}

Backend::BatchResult QtSqlBackend::executeBatch(const QStringList& statements) {
    return watched([&] { return runBatch(statements); });
}

// An empty result means nothing was run, and the caller executes the statements one by one. The
// loop takes the longest batchable prefix: for five statements whose third has a parameter, taken
// is 2.
Backend::BatchResult QtSqlBackend::runBatch(const QStringList& statements) {
    const Savepoint guard = savepoint();
    if (!isOpen() || !m_inTransaction || !guard.oneText || guard.release.isEmpty())
        return {};
    QString text;
    QByteArray utf8;
    qsizetype taken = 0;
    for (; taken < statements.size(); ++taken) {
        if (!batchable(statements[taken], &utf8))
            break;
        try {
            text += route(statements[taken]);
        } catch (const RuntimeError&) {
            // Refused before the engine sees it: execute() gives the refusal.
            break;
        }
        text += QStringLiteral(";\n");
    }
    if (taken == 0)
        return {};
    // The savepoint is set in a round trip of its own: a text that fails to parse runs none of
    // its statements, so one set in the same text would not exist to undo the batch.
    if (!m_savepointSet) {
        try {
            run(guard.set);
        } catch (const RuntimeError& error) {
            throw abandonTransaction(error.message());
        }
        m_savepointSet = true;
    }
    QSqlQuery query(writer());
    // On success the whole prefix counts as done. On failure the savepoint undo discards every
    // statement of the batch, and the empty result leaves them all to be resent one by one.
    if (query.exec(text + guard.release + QStringLiteral(";\n") + guard.set))
        return {taken, false};
    const QString failure = message(query.lastError());
    query.finish();
    try {
        run(guard.undo);
    } catch (const RuntimeError& undo) {
        throw abandonTransaction(
            failure + QCoreApplication::translate("QtSqlBackend", " (and undoing it failed: %1)")
                          .arg(undo.message()));
    }
    return {};
}

// The cursor is created inside watched() because reader() may open the reading connection, and the
// lambdas route describe() and errorText() through the subclass.
std::unique_ptr<Cursor> QtSqlBackend::openCursor(const QString& sql,
                                                 const std::vector<QDate>& params) {
    if (!isOpen())
        throw RuntimeError(QCoreApplication::translate("QtSqlBackend", "The database is not open"));
    return watched([&] {
        auto cursor = std::make_unique<QtSqlCursor>(*this, reader(), m_silence);
        cursor->start(
            sql, params, staticCursor(), [this](const QSqlField& field) { return describe(field); },
            [this](const QSqlError& error) { return errorText(error); });
        return cursor;
    });
}

QString QtSqlBackend::exactDecimal(const QString& column) const {
    // The Qt drivers hand NUMERIC values over as doubles (QIBASE even under HighPrecision);
    // the engine's own text of the value is exact.
    return QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(column);
}

// A fresh transaction has no savepoint yet, so m_savepointSet starts false.
void QtSqlBackend::startTransaction() {
    if (m_inTransaction)
        throw RuntimeError(
            QCoreApplication::translate("QtSqlBackend", "A transaction is already active"));
    QSqlDatabase db = writer();
    if (!watched([&] { return db.transaction(); }))
        throw RuntimeError(errorText(db.lastError()));
    m_inTransaction = true;
    m_savepointSet = false;
}

void QtSqlBackend::commit() {
    if (!m_inTransaction)
        throw RuntimeError(QCoreApplication::translate("QtSqlBackend", "No transaction is active"));
    QSqlDatabase db = writer();
    if (!watched([&] { return db.commit(); }))
        throw RuntimeError(errorText(db.lastError()));
    m_inTransaction = false;
    m_savepointSet = false;
}

// The flags are cleared before the server call, so even a failed rollback leaves the backend
// outside a transaction; abandonTransaction relies on that.
void QtSqlBackend::rollback() {
    if (!m_inTransaction)
        throw RuntimeError(QCoreApplication::translate("QtSqlBackend", "No transaction is active"));
    m_inTransaction = false;
    m_savepointSet = false;
    QSqlDatabase db = writer();
    if (!watched([&] { return db.rollback(); }))
        throw RuntimeError(errorText(db.lastError()));
}
