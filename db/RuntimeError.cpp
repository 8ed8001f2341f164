#include "db/RuntimeError.h"

RuntimeError::RuntimeError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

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
