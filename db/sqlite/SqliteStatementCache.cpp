/*
 * Keeps at most capacity prepared statements of one connection in a vector searched linearly, by
 * hash and then by text. Each lookup stamps the entry with a rising clock, and the entry with the
 * oldest stamp is evicted when room is needed. A text that fails to prepare is held as nullptr, so
 * it is not compiled again on each call.
 */
#include "db/sqlite/SqliteStatementCache.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <sqlite3.h>

SqliteStatementCache::SqliteStatementCache(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)) {
    m_entries.reserve(m_capacity);
}

sqlite3_stmt* SqliteStatementCache::find(sqlite3* db, const std::string& sql, int** note) {
    const std::size_t hash = std::hash<std::string>{}(sql);
    ++m_clock;
    for (Entry& entry : m_entries) {
        if (entry.hash == hash && entry.sql == sql) {
            entry.lastUse = m_clock;
            if (note)
                *note = &entry.note;
            return entry.stmt;
        }
    }
    sqlite3_stmt* stmt = nullptr;
    // A text longer than an int can express cannot be passed to SQLite and is held as failing.
    if (sql.size() > std::size_t(std::numeric_limits<int>::max()) ||
        sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    // The evicted statement is finalized and erase shifts later entries, so statements and note
    // pointers handed out earlier must not be used after a find that evicts.
    if (m_entries.size() >= m_capacity) {
        const auto oldest =
            std::min_element(m_entries.begin(), m_entries.end(),
                             [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
        sqlite3_finalize(oldest->stmt);
        m_entries.erase(oldest);
    }
    m_entries.push_back({sql, hash, stmt, m_clock, kNoNote});
    if (note)
        *note = &m_entries.back().note;
    return stmt;
}

void SqliteStatementCache::clear() {
    for (const Entry& entry : m_entries)
        sqlite3_finalize(entry.stmt);
    m_entries.clear();
}
