// The language of the program's own messages: Brazilian Portuguese or English, chosen the way
// POSIX programs choose theirs.
#pragma once

#include <QString>

class QCoreApplication;

// The locale name that chooses the messages' language: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty, without its encoding or modifier ("pt_BR.UTF-8@x" gives
// "pt_BR"); "C" when none is.
QString messageLocaleName();

// Installs on application the translation built into the program for messageLocaleName(),
// when there is one (pt_BR, and pt, which Brazil's variant stands for), and returns whether it
// did. Elsewhere the messages stay in English. The texts the program must show exactly as
// given are never translated.
bool installMessageTranslation(QCoreApplication& application);
