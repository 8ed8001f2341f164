#include "db/MessageLanguage.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

QString messageLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        for (const QChar end : {u'.', u'@'}) {
            const qsizetype at = value.indexOf(end);
            if (at >= 0)
                value.truncate(at);
        }
        return value;
    }
    return QStringLiteral("C");
}

bool installMessageTranslation(QCoreApplication& application) {
    const QString name = messageLocaleName();
    // QLocale reads "C" and "POSIX" as the C locale, and anything it does not know as C too.
    const QLocale locale(name);
    if (locale.language() == QLocale::C)
        return false;
    auto* translator = new QTranslator(&application);
    // Built in by the build from translations/orvek_<locale>.ts.
    if (!translator->load(locale, QStringLiteral("orvek"), QStringLiteral("_"),
                          QStringLiteral(":/i18n"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
