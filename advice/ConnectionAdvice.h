// What the front ends add to a failure's facts so that its reader knows what to do next: the
// command that creates what is missing, or the setting to correct, chosen from the failure's kind
// and where the settings sent the connection.
#pragma once

#include <QString>

class RuntimeError;
struct ConnectionTarget;

// error's message with the advice its kind calls for after its fact, and its detail (the
// engine's words) on the line after that; the message as it is for a kind without advice.
QString messageWithAdvice(const RuntimeError& error, const ConnectionTarget& target);

// When Tipo is none of the three kind names, the warning naming the value read, the settings
// file, the three accepted values and the folder used instead; else an empty text.
QString unknownTipoWarning(const ConnectionTarget& target);

// The sentence a failure's message adds when the settings file is missing: where the file was
// looked for and that the defaults apply, since the defaults name a Windows folder.
QString missingSettingsFileNote(const ConnectionTarget& target);
