// SIGINT and SIGTERM turned into a request that a running export checks between rows, so that
// the program ends the way a failed run ends (master rows kept, the run's analytic rows taken
// back, every connection closed) instead of dying in the middle of a database call.
#pragma once

#include <QtGlobal>
#include <functional>

class StopSignals final {
public:
    // Blocks SIGINT and SIGTERM in this thread, and so in every thread started after it (the
    // database client libraries' included, whose own handlers then never run), and waits for
    // them on a thread of its own. Construct it first thing in main, before any other thread
    // starts. The first signal is recorded and onStop is called with it on that thread; a
    // second one ends the program at once, as the signal would have without this. A signal the
    // program was started with ignored (nohup) stays ignored. SIGPIPE is ignored.
    explicit StopSignals(std::function<void(int signal)> onStop = {});
    // onStop is not called after this.
    ~StopSignals();

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received, or 0.
    static int received();
    // The exit status of a program ended by that signal: 128 + its number (130, 143).
    static int exitStatus(int signal) { return 128 + signal; }
};
