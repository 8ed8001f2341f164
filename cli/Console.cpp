/*
 * Turns program text into UTF-8 bytes on standard output or standard error. Before each error
 * write it flushes standard output, so anything printed earlier comes first. It escapes control
 * characters so that text from the database prints as visible sequences. It also reports whether
 * standard output was written in full and whether either stream is a terminal.
 */
#include "Console.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

namespace {

void write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

void writeOut(const QString& text) {
    write(stdout, text);
}

void writeErr(const QString& text) {
    // Standard output is buffered: what was written to it belongs before the failure.
    std::fflush(stdout);
    write(stderr, text);
}

QString escapeControlCharacters(const QString& text, LineBreaks lineBreaks) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control ||
            (c == u'\n' && lineBreaks == LineBreaks::Keep)) {
            escaped += c;
            continue;
        }
        switch (c.unicode()) {
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        default:
            // Any other control character becomes its code in at least two lowercase hex digits:
            // ESC (0x1B) gives \x1b and DEL (0x7F) gives \x7f.
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

void writeWarning(const QString& text) {
    writeErr(QCoreApplication::translate("Console", "orvek-cli: warning: %1\n")
                 .arg(escapeControlCharacters(text, LineBreaks::Keep)));
}

bool stdoutWrittenInFull() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

bool stdoutIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

bool stderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}
