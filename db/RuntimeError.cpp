/*
 * Builds the core's one exception from a plain message or from a kind, fact and detail, and
 * formats errno values and source values for the text those messages carry.
 */
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

namespace {

// A detail of "engine text" under the fact "The load failed" gives two lines; an empty detail
// leaves the fact alone.
QString joined(const QString& fact, const QString& detail) {
    return detail.isEmpty() ? fact : fact + QLatin1Char('\n') + detail;
}

} // namespace

// A plain message is its own fact, with no detail and kind Other.
RuntimeError::RuntimeError(const QString& message)
    : std::runtime_error(message.toStdString()), m_fact(message), m_message(message) {}

RuntimeError::RuntimeError(ErrorKind kind, const QString& fact, const QString& detail)
    : std::runtime_error(joined(fact, detail).toStdString()), m_kind(kind), m_fact(fact),
      m_detail(detail), m_message(joined(fact, detail)) {}

QString systemErrorText(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("RuntimeError", "no space left on the disk");
    return QString::fromLocal8Bit(std::strerror(error));
}

QString sourceValueInMessage(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\n':
            text += QLatin1String("\\n");
            break;
        case u'\r':
            text += QLatin1String("\\r");
            break;
        case 0x0b:
        case 0x0c:
        case 0x85:
        case 0x2028:
        case 0x2029:
            text += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            text += c;
        }
    }
    return text;
}
