// The translation context of the Paradox engine's messages, shared by its files so that each
// text keeps one context whichever file it is in.
#pragma once

#include <QCoreApplication>

struct Paradox {
    Q_DECLARE_TR_FUNCTIONS(Paradox)
};
