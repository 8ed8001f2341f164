// The one exception type of the core: it carries the message the user will read.
#pragma once

#include <QString>
#include <stdexcept>

// What a failure is about, so that a front end can add what the user can do about it: the core
// states the facts, and the advice names commands and files that are the front ends' business.
enum class ErrorKind {
    Other,
    // The embedded default's database file is not there.
    DatabaseMissing,
    // The database lacks a table the shop's system fills (and maybe the summary tables too).
    SourceTablesMissing,
    // The database has the source tables but lacks a summary table.
    SummaryTablesMissing,
    // A Firebird database lacks the table that keeps two export runs apart.
    LockTableMissing,
};

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const QString& message);
    // fact is the failure in the core's words, without a closing full stop so that advice can
    // follow it; detail (the engine's own words, say), when given, goes on the next line.
    RuntimeError(ErrorKind kind, const QString& fact, const QString& detail = {});

    // The text shown to the user, exactly as the failing step phrased it: the fact, and the
    // detail on a line of its own.
    const QString& message() const noexcept { return m_message; }
    ErrorKind kind() const noexcept { return m_kind; }
    const QString& fact() const noexcept { return m_fact; }
    const QString& detail() const noexcept { return m_detail; }

private:
    ErrorKind m_kind = ErrorKind::Other;
    QString m_fact;
    QString m_detail;
    QString m_message;
};

// What a failed system call's errno says, for a message: a full disk or quota in the user's
// language ("no space left on the disk"), anything else as the system words it. Callers pass
// the errno of the call that failed, saved before any other call can change it.
QString systemErrorText(int error);

// A source value as a message quotes it: line breaks (LF, CR and the other line and paragraph
// separators) written \n, \r or \uXXXX, so that the message keeps the one line per failure
// that logs rely on, and a value's break cannot pass for the program's own.
QString sourceValueInMessage(const QString& value);
