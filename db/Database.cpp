/*
 * Holds a connection's driver or alias name, its parameter lines and its day text pattern, and
 * builds a Backend from them only when the connection opens. Transaction calls go through
 * backend(), which throws while the connection is not open. The day pattern is stored here so that
 * backends made later get it as well.
 */
#include "db/Database.h"

#include "db/Backend.h"
#include "db/DayPattern.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>

TDatabase::TDatabase(QObject* owner) : QObject(owner) {}

TDatabase::~TDatabase() {
    // Closes the backend if one still exists.
    if (m_backend)
        m_backend->close();
}

void TDatabase::setDatabaseName(const QString& name) {
    m_databaseName = name;
}

void TDatabase::setDriverName(const QString& name) {
    m_driverName = name;
    // A driver name and an alias name are exclusive, so setting one empties the other.
    m_aliasName.clear();
}

void TDatabase::setAliasName(const QString& name) {
    m_aliasName = name;
    m_driverName.clear();
}

bool TDatabase::connected() const {
    return m_backend && m_backend->isOpen();
}

void TDatabase::setConnected(bool connected) {
    if (!connected) {
        if (m_backend)
            m_backend->close();
        return;
    }
    // An open connection is left as it is, so changed names or parameters apply only after a close
    // followed by an open.
    if (this->connected())
        return;
    if (m_driverName.isEmpty() && m_aliasName.isEmpty()) {
        throw RuntimeError(QCoreApplication::translate(
                               "Database", "The connection %1 names neither a driver nor an alias")
                               .arg(m_databaseName));
    }
    // The type and parameters may have changed since the last opening: start afresh.
    m_backend.reset();
    // A fresh backend is built on each opening from the current driver, alias and parameters.
    m_backend = makeBackend(m_driverName, m_aliasName, m_params);
    // The stored pattern is given to every new backend, since setDayTextPattern may have run while
    // no backend existed.
    m_backend->setDayPattern(DayPattern::fromShortDatePattern(m_shortDatePattern, m_dateSeparator));
    m_backend->open();
}

void TDatabase::setDayTextPattern(const QString& shortDatePattern, QChar dateSeparator) {
    m_shortDatePattern = shortDatePattern;
    m_dateSeparator = dateSeparator;
    // An existing backend, open or closed, receives the new pattern at once.
    if (m_backend)
        m_backend->setDayPattern(DayPattern::fromShortDatePattern(shortDatePattern, dateSeparator));
}

void TDatabase::startTransaction() {
    backend().startTransaction();
}

void TDatabase::commit() {
    backend().commit();
}

void TDatabase::rollback() {
    backend().rollback();
}

bool TDatabase::inTransaction() const {
    // connected() is checked first, so a missing backend is never dereferenced.
    return connected() && m_backend->inTransaction();
}

Backend& TDatabase::backend() {
    if (!connected()) {
        throw RuntimeError(QCoreApplication::translate("Database", "The database %1 is not open")
                               .arg(m_databaseName));
    }
    return *m_backend;
}

// Keeps this class's meta-object code in this object file, apart from other headers' code.
#include "moc_Database.cpp"
