// The end of a run that was asked to stop (Ctrl-C, or a request to terminate the program).
#pragma once

#include "db/RuntimeError.h"

class Interrupted final : public RuntimeError {
public:
    // The message "interrupted", translated.
    Interrupted();
};
