// The one exception type of the core: it carries the message the user will read.
#pragma once

#include <QString>
#include <stdexcept>

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const QString& message);

    // The text shown to the user, exactly as the failing step phrased it.
    const QString& message() const noexcept { return m_message; }

private:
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
