/*
 * Reads the process's peak resident memory from /proc/self/status, or returns -1 when the file
 * cannot be opened or has no VmHWM line.
 */
#include "PeakMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // In "VmHWM:   1234 kB" the six-character key is dropped and the text trimmed, so the first
    // space-separated word, 1234, is the KiB figure.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}
