// A time limit on each call a server connection makes. A server that takes a statement and
// never answers (stopped without closing its connections, a network that drops everything, a
// lock held for ever) would otherwise hold the run for ever: the client libraries wait without
// limit. When a call outlasts the limit, the watch first asks the engine to cancel it (where the
// back-end says how), and only when the call has not returned a little later shuts down the
// sockets of that server's connections, so the waiting call returns with an error and the run
// ends as it does when the connection is cut; expired() then tells the caller to say why. A stop
// request (SIGINT, SIGTERM) cuts a call the same way once it has waited a little longer, so that a
// run asked to stop does not wait out the limit.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class SilenceWatch final {
public:
    // No limit when limit is zero.
    explicit SilenceWatch(std::chrono::milliseconds limit);
    ~SilenceWatch();
    SilenceWatch(const SilenceWatch&) = delete;
    SilenceWatch& operator=(const SilenceWatch&) = delete;

    std::chrono::milliseconds limit() const { return m_limit; }

    // Runs connect() and counts the sockets this process opened meanwhile as the server's.
    // Connect on the thread that runs the calls, with no other thread opening sockets.
    void adoptSocketsOf(const std::function<void()>& connect);
    // Forgets the adopted sockets (their connections closed), the engine's cancel and a past
    // expiry.
    void forget();

    // How the engine ends a call of the server's connections from another thread
    // (fb_cancel_operation): tried first when a call outlasts the limit or a stop request, on a
    // thread of the watch's own, before any socket is shut. Shutting a socket under the client
    // library races it; a cancel is the library's own way, and leaves the connection usable for
    // the rollback that follows.
    void setCancel(std::function<void()> cancel);

    // Marks one call to the server from construction to destruction; a call inside another
    // counts as part of it.
    class Call {
    public:
        explicit Call(SilenceWatch& watch);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        SilenceWatch& m_watch;
    };

    // Whether a call outlasted the limit, or a stop request, and the server's sockets were
    // shut down; stopped() tells which.
    bool expired() const { return m_expired.load(); }
    bool stopped() const { return m_stopped.load(); }

    // Has every watch cut a call that still waits three seconds after now, or starts after it.
    // Safe to call from any thread.
    static void requestStop();

private:
    struct Socket {
        int fd;
        unsigned long inode;
    };

    void begin();
    void end();
    void watch();
    void shutDownSockets();
    bool cancelThroughEngine(std::unique_lock<std::mutex>& lock);

    const std::chrono::milliseconds m_limit;
    int m_depth = 0;
    // steady_clock nanoseconds at which the current outermost call began; 0 when none runs.
    std::atomic<long long> m_callStart{0};
    // While the watching thread waits for a cancelled call to end.
    std::atomic<bool> m_cancelWaiting{false};
    std::atomic<bool> m_expired{false};
    std::atomic<bool> m_stopped{false};

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::vector<Socket> m_sockets;
    std::function<void()> m_cancel;
    std::thread m_canceller;
    std::thread m_thread;
};

// The limit on a call to a database server: 300 seconds, or the whole seconds that
// ORVEK_STATEMENT_TIMEOUT names (0 for none).
std::chrono::milliseconds serverCallLimit();
