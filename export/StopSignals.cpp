#include "export/StopSignals.h"

#include "db/SilenceWatch.h"
#include "export/Interrupted.h"

#include <QCoreApplication>
#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

std::atomic<int> g_received{0};
std::mutex g_onStopMutex;
std::function<void(int)> g_onStop;

// The signals watched: SIGINT and SIGTERM, except one the program was started with ignored
// (nohup, a background job), which stays ignored.
sigset_t g_watched;

sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&set, signal);
    }
    return set;
}

// Runs on the watching thread, never in a signal handler: sigwait takes the signal as an
// ordinary return.
void watch() {
    const sigset_t set = g_watched;
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            continue;
        int none = 0;
        if (!g_received.compare_exchange_strong(none, signal)) {
            // Asked twice: the user wants out now. What was written is whole either way.
            std::signal(signal, SIG_DFL);
            pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
            std::raise(signal);
            std::_Exit(StopSignals::exitStatus(signal));
        }
        // A run waiting on a server that does not answer would not see the request.
        SilenceWatch::requestStop();
        const std::lock_guard<std::mutex> lock(g_onStopMutex);
        if (g_onStop)
            g_onStop(signal);
    }
}

} // namespace

Interrupted::Interrupted()
    : RuntimeError(QCoreApplication::translate("ExportRun", "interrupted")) {}

StopSignals::StopSignals(std::function<void(int)> onStop) {
    {
        const std::lock_guard<std::mutex> lock(g_onStopMutex);
        g_onStop = std::move(onStop);
    }
    // A write to a connection that is gone (a database socket cut because its server stopped
    // answering, a log reader that went away) fails with an error the run reports, instead of
    // killing the program in the middle of it.
    std::signal(SIGPIPE, SIG_IGN);
    g_watched = stopSet();
    pthread_sigmask(SIG_BLOCK, &g_watched, nullptr);
    // Blocked in the watcher too, which is what lets sigwait take the signals. It lasts as long
    // as the process, and the process ends without waiting for it.
    if (sigismember(&g_watched, SIGINT) == 1 || sigismember(&g_watched, SIGTERM) == 1)
        std::thread(watch).detach();
}

StopSignals::~StopSignals() {
    const std::lock_guard<std::mutex> lock(g_onStopMutex);
    g_onStop = nullptr;
}

int StopSignals::received() {
    return g_received.load();
}
