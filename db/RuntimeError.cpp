#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

RuntimeError::RuntimeError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString systemErrorText(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("RuntimeError", "no space left on the disk");
    return QString::fromLocal8Bit(std::strerror(error));
}
