#include "db/SilenceWatch.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kDefaultLimit{300};
// How long a call may still take once a stop is requested: time for a server that answers to
// finish it, so that the run stops between two rows as usual.
constexpr std::chrono::seconds kStopGrace{3};
// How long the engine's cancel has to end the call before the sockets are shut: a server that
// answers ends it at once.
constexpr std::chrono::seconds kCancelGrace{2};

// steady_clock nanoseconds of the first stop request, or 0.
std::atomic<long long> g_stopRequested{0};

long long steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The socket inode an open descriptor names, or 0 when it is not a socket.
unsigned long socketInode(int fd) {
    char link[64];
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = ::readlink(path.c_str(), link, sizeof link - 1);
    if (size <= 0)
        return 0;
    link[size] = '\0';
    unsigned long inode = 0;
    return std::sscanf(link, "socket:[%lu]", &inode) == 1 ? inode : 0;
}

// The process's open sockets, as pairs of descriptor and inode.
std::vector<std::pair<int, unsigned long>> openSockets() {
    std::vector<std::pair<int, unsigned long>> sockets;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return sockets;
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        if (const unsigned long inode = socketInode(int(fd)))
            sockets.emplace_back(int(fd), inode);
    }
    ::closedir(dir);
    return sockets;
}

} // namespace

SilenceWatch::SilenceWatch(std::chrono::milliseconds limit) : m_limit(limit) {
    m_thread = std::thread([this] { watch(); });
}

void SilenceWatch::requestStop() {
    long long none = 0;
    g_stopRequested.compare_exchange_strong(none, steadyNow());
}

SilenceWatch::~SilenceWatch() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_canceller.joinable())
        m_canceller.join();
}

void SilenceWatch::adoptSocketsOf(const std::function<void()>& connect) {
    const auto before = openSockets();
    // Adopted even when connecting fails half way: a socket it left open is the server's.
    const auto adopt = [&] {
        const auto after = openSockets();
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& socket : after)
            if (std::find(before.begin(), before.end(), socket) == before.end())
                m_sockets.push_back({socket.first, socket.second});
    };
    try {
        connect();
    } catch (...) {
        adopt();
        throw;
    }
    adopt();
}

void SilenceWatch::forget() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.clear();
    m_cancel = nullptr;
    m_expired = false;
    m_stopped = false;
}

SilenceWatch::Call::Call(SilenceWatch& watch) : m_watch(watch) {
    m_watch.begin();
}

SilenceWatch::Call::~Call() {
    m_watch.end();
}

void SilenceWatch::begin() {
    if (m_depth++ == 0)
        m_callStart = steadyNow();
}

void SilenceWatch::setCancel(std::function<void()> cancel) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_cancel = std::move(cancel);
}

void SilenceWatch::end() {
    if (--m_depth == 0) {
        m_callStart = 0;
        // A cancel in progress waits for this. Only then: waking the watching thread after
        // every call (each row read or written) would cost a switch between threads a row.
        if (m_cancelWaiting.load()) {
            // Taken so that the notice cannot fall between the canceller's check and its wait.
            { const std::lock_guard<std::mutex> lock(m_mutex); }
            m_wake.notify_all();
        }
    }
}

void SilenceWatch::watch() {
    // Often enough that the limit is kept to within a twentieth and a stop request to within a
    // quarter of a second, and never busy.
    const auto poll = m_limit.count() > 0 ? std::clamp(m_limit / 20, std::chrono::milliseconds(50),
                                                       std::chrono::milliseconds(250))
                                          : std::chrono::milliseconds(250);
    const long long limitNs = std::chrono::nanoseconds(m_limit).count();
    const long long graceNs = std::chrono::nanoseconds(kStopGrace).count();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, poll);
        const long long start = m_callStart.load();
        if (m_stopping || start == 0 || m_expired)
            continue;
        const long long now = steadyNow();
        const long long stop = g_stopRequested.load();
        const bool stopped = stop != 0 && now - std::max(start, stop) >= graceNs;
        if (!stopped && (limitNs == 0 || now - start < limitNs))
            continue;
        m_stopped = stopped;
        m_expired = true;
        if (!cancelThroughEngine(lock))
            shutDownSockets();
    }
}

bool SilenceWatch::cancelThroughEngine(std::unique_lock<std::mutex>& lock) {
    if (!m_cancel)
        return false;
    if (m_canceller.joinable()) {
        // The cancel of an earlier call, whose sockets were shut: it is ending.
        lock.unlock();
        m_canceller.join();
        lock.lock();
    }
    // A cancel that opens a connection of its own and then waits on a silent server is cut
    // with the rest.
    const auto before = openSockets();
    m_canceller = std::thread(m_cancel);
    m_cancelWaiting = true;
    m_wake.wait_for(lock, kCancelGrace, [this] { return m_stopping || m_callStart.load() == 0; });
    m_cancelWaiting = false;
    if (m_callStart.load() == 0)
        return true;
    for (const auto& socket : openSockets())
        if (std::find(before.begin(), before.end(), socket) == before.end())
            m_sockets.push_back({socket.first, socket.second});
    return false;
}

void SilenceWatch::shutDownSockets() {
    // A descriptor closed since and reused for something else is left alone.
    for (const Socket& socket : m_sockets)
        if (socketInode(socket.fd) == socket.inode)
            ::shutdown(socket.fd, SHUT_RDWR);
}

std::chrono::milliseconds serverCallLimit() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("ORVEK_STATEMENT_TIMEOUT", &ok);
    if (!ok || seconds < 0)
        return kDefaultLimit;
    return std::chrono::seconds(seconds);
}
