/*
 * TQuery runs one statement, kept as lines, on a TDatabase. The text goes through toPositional,
 * and each parameter passes the day of the value set at its index to the back-end's openCursor or
 * execute. open() binds every added field to the result column of its name and checks that the
 * column suits the field's kind; fields then read the current row through the query's cursor.
 * Errors start with the query's object name.
 */
#include "db/Query.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "db/SqlText.h"

#include <QCoreApplication>

namespace {

// English phrase for the message open() gives when a column does not suit a field.
QString kindName(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
        return QStringLiteral("a character column");
    case FieldKind::Integer:
        return QStringLiteral("an integer column");
    case FieldKind::DateTime:
        return QStringLiteral("a date or time column");
    }
    return {};
}

// Text fields also take untyped columns, such as expressions with no declared type; integer and
// date fields need a column of exactly their class.
bool accepts(FieldKind kind, ColumnClass column) {
    switch (kind) {
    case FieldKind::Text:
        return column == ColumnClass::Text || column == ColumnClass::Untyped;
    case FieldKind::Integer:
        return column == ColumnClass::Integer;
    case FieldKind::DateTime:
        return column == ColumnClass::DateTime;
    }
    return false;
}

} // namespace

TField::TField(TQuery* query, const QString& objectName, const QString& fieldName, FieldKind kind)
    : QObject(query), m_query(query), m_fieldName(fieldName), m_kind(kind) {
    setObjectName(objectName);
}

// Throws while the query is closed; otherwise a field is null past the last row, when it has no
// bound column (m_column -1), or when the cursor holds null.
bool TField::isNull() const {
    if (!m_query->active()) {
        throw RuntimeError(
            m_query->messagePrefix() +
            QCoreApplication::translate("Query", "Field %1 is read while the query is closed")
                .arg(m_fieldName));
    }
    // Past the last row there is no value to read.
    return m_query->eof() || m_column < 0 || m_query->m_cursor->isNull(m_column);
}

// A null field gives empty text. A value whose time is exactly midnight is written as the ISO day
// alone, any other as ISO date and time.
QString TField::asString() const {
    if (isNull())
        return {};
    const Cursor& cursor = *m_query->m_cursor;
    switch (m_kind) {
    case FieldKind::Text:
        return cursor.text(m_column);
    case FieldKind::Integer:
        return QString::number(cursor.integer(m_column));
    case FieldKind::DateTime: {
        const QDateTime value = cursor.dateTime(m_column);
        return value.time() == QTime(0, 0) ? value.date().toString(Qt::ISODate)
                                           : value.toString(Qt::ISODate);
    }
    }
    return {};
}

// A null field gives 0. Text is parsed with QString::toInt, which throws, quoting the value, when
// it is no 32-bit integer; a date field reaches the final throw.
qint32 TField::asInteger() const {
    if (isNull())
        return 0;
    const Cursor& cursor = *m_query->m_cursor;
    switch (m_kind) {
    case FieldKind::Integer:
        return cursor.integer(m_column);
    case FieldKind::Text: {
        const QString text = cursor.text(m_column);
        bool ok = false;
        const qint32 value = text.toInt(&ok);
        if (!ok)
            throw RuntimeError(QStringLiteral("'%1' is not a valid integer value")
                                   .arg(sourceValueInMessage(text)));
        return value;
    }
    case FieldKind::DateTime:
        break;
    }
    throw RuntimeError(m_query->messagePrefix() +
                       QCoreApplication::translate("Query", "Field %1 cannot be read as an integer")
                           .arg(m_fieldName));
}

// A null field, including one read past the last row, gives zeroDateTime() rather than an invalid
// value.
QDateTime TField::asDateTime() const {
    if (isNull())
        return zeroDateTime();
    if (m_kind != FieldKind::DateTime) {
        throw RuntimeError(m_query->messagePrefix() +
                           QCoreApplication::translate("Query", "Field %1 cannot be read as a date")
                               .arg(m_fieldName));
    }
    return m_query->m_cursor->dateTime(m_column);
}

// The kind is checked before isNull(), so a wrong kind throws even on a closed query; a null date
// field gives false.
bool TField::isDayAlone() const {
    if (m_kind != FieldKind::DateTime) {
        throw RuntimeError(m_query->messagePrefix() +
                           QStringLiteral("Field %1 cannot be read as a date").arg(m_fieldName));
    }
    return !isNull() && m_query->m_cursor->isDayAlone(m_column);
}

TQuery::TQuery(QObject* owner) : QObject(owner) {}

TQuery::~TQuery() {
    close();
}

QString TQuery::messagePrefix() const {
    return objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
}

int TQuery::paramCount() const {
    return int(toPositional(statementText()).paramNames.size());
}

// Grows the list to fit index, leaving skipped slots invalid, so boundDays() throws for them:
// index 2 on an empty list gives three slots, the first two unset.
void TQuery::setParam(int index, const QDateTime& value) {
    if (index < 0) {
        throw RuntimeError(
            messagePrefix() +
            QCoreApplication::translate("Query", "Parameter %1 does not exist").arg(index));
    }
    if (m_params.size() <= size_t(index))
        m_params.resize(index + 1);
    m_params[index] = value;
}

TDatabase* TQuery::database() const {
    return m_database.data();
}

void TQuery::setDatabase(TDatabase* database) {
    m_database = database;
}

// Throws, naming m_databaseName, when no database is set.
TDatabase& TQuery::connection() const {
    TDatabase* database = m_database.data();
    if (database == nullptr) {
        throw RuntimeError(
            messagePrefix() +
            QCoreApplication::translate("Query", "No connection is named %1").arg(m_databaseName));
    }
    return *database;
}

// Only opens the connection; nothing in the statement is checked.
void TQuery::prepare() {
    if (active()) {
        throw RuntimeError(messagePrefix() + QCoreApplication::translate(
                                                 "Query", "An open query cannot be prepared"));
    }
    TDatabase& db = connection();
    db.open();
}

// Parameters match by position, not by name: the i-th name takes m_params[i]. Only the date part
// is passed, and a missing or invalid value throws naming the parameter.
std::vector<QDate> TQuery::boundDays(const QStringList& names) const {
    std::vector<QDate> days;
    days.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (size_t(i) >= m_params.size() || !m_params[i].isValid()) {
            throw RuntimeError(
                messagePrefix() +
                QCoreApplication::translate("Query", "No value for parameter %1").arg(names[i]));
        }
        days.push_back(m_params[i].toDateTime().date());
    }
    return days;
}

void TQuery::open() {
    if (active())
        return;
    TDatabase& db = connection();
    db.open();
    const PositionalSql sql = toPositional(statementText());
    m_cursor = db.backend().openCursor(sql.text, boundDays(sql.paramNames));

    // The first column whose name matches, ignoring case, wins. On a missing column or an
    // unsuitable class the cursor is reset before throwing, so the query stays closed.
    const std::vector<ColumnInfo>& columns = m_cursor->columns();
    for (TField* field : m_fields) {
        field->m_column = -1;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name.compare(field->m_fieldName, Qt::CaseInsensitive) == 0) {
                field->m_column = int(i);
                break;
            }
        }
        if (field->m_column < 0) {
            m_cursor.reset();
            throw RuntimeError(messagePrefix() +
                               QCoreApplication::translate("Query", "The result has no column %1")
                                   .arg(field->m_fieldName));
        }
        const ColumnInfo& column = columns[field->m_column];
        if (!accepts(field->m_kind, column.columnClass)) {
            const QString type = column.columnClass == ColumnClass::Untyped
                                     ? QStringLiteral("an expression of no declared type")
                                     : column.typeName;
            const QString message =
                QCoreApplication::translate("Query", "Column %1 is %2, but field %3 needs %4")
                    .arg(column.name, type, field->objectName(), kindName(field->m_kind));
            m_cursor.reset();
            throw RuntimeError(messagePrefix() + message);
        }
    }
}

// A cursor that exists but is no longer attached counts as closed.
bool TQuery::active() const {
    return m_cursor && m_cursor->attached();
}

// A closed query reads as being at its end.
bool TQuery::eof() const {
    return !active() || m_cursor->eof();
}

void TQuery::next() {
    if (active())
        m_cursor->next();
}

void TQuery::close() {
    m_cursor.reset();
}

// Leaves the cursor alone, so it runs whether or not the query is open.
void TQuery::execSQL() {
    TDatabase& db = connection();
    db.open();
    const PositionalSql sql = toPositional(statementText());
    db.backend().execute(sql.text, boundDays(sql.paramNames));
}

QString TQuery::statementText() const {
    return joinSqlLines(m_sql);
}

// The query is the field's QObject parent; the field gets its column at the next open().
TField* TQuery::addField(const QString& objectName, const QString& fieldName, FieldKind kind) {
    auto* field = new TField(this, objectName, fieldName, kind);
    m_fields.push_back(field);
    return field;
}

// Matches the column name, ignoring case; the object name is not searched.
TField* TQuery::fieldByName(const QString& fieldName) const {
    for (TField* field : m_fields)
        if (field->m_fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return field;
    throw RuntimeError(messagePrefix() +
                       QCoreApplication::translate("Query", "Field %1 not found").arg(fieldName));
}

// Keeps these classes' meta-object code in this object file, apart from other headers' code.
#include "moc_Query.cpp"
