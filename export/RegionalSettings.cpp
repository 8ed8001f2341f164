#include "export/RegionalSettings.h"

#include <QLocale>

RegionalSettings regionalSettingsOf(const QLocale& locale) {
    const ShortDatePattern date = shortDatePatternFromQt(locale.dateFormat(QLocale::ShortFormat));
    const QString point = locale.decimalPoint();
    return {date.pattern, date.separator, point.isEmpty() ? QChar(u'.') : point.front()};
}

RegionalSettings regionalSettingsFromHost() {
    return regionalSettingsOf(QLocale::system());
}
