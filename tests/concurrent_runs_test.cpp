// Runs that meet other runs, other programs, signals and servers: orvek-cli started as real
// processes on each back-end, two at once, stopped by SIGINT or SIGTERM, or waiting for another
// run's lock; the embedded database while another program writes it or in a read-only folder;
// and connections to a server that takes the connection and never answers.
#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "export/DemoData.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kInicio = QStringLiteral("2023-01-01");
const QString kFinal = QStringLiteral("2023-12-31");

// Large enough that a run lasts a good part of a second on each engine, so that two runs
// started together overlap and a signal sent once the master rows are in lands in the
// analytic pass.
DemoDataShape shapeFor(TestBackend backend) {
    DemoDataShape shape;
    // The file engines are fast enough that a smaller set ends before the signal lands.
    const bool file = backend == TestBackend::Sqlite || backend == TestBackend::Paradox;
    shape.printers = file ? 60 : 12;
    shape.days = file ? 120 : 30;
    return shape;
}

struct Finished {
    int status = -1;
    bool crashed = true;
    QString out;
    QString err;
};

// Standard error without the progress lines that share it, leaving the notices and errors.
QString withoutProgress(const QString& err) {
    static const QRegularExpression progress(
        QStringLiteral("^(Rows to handle: \\d+|Handled \\d+ of \\d+ rows \\(\\d+%\\))\n"),
        QRegularExpression::MultilineOption);
    return QString(err).remove(progress);
}

class CliProcess {
public:
    CliProcess(const QString& dir, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        // The demo data writes amounts the Brazilian way.
        environment.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
        // Its messages in English, which the expectations below are written in.
        environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("en_US.UTF-8"));
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(dir);
        m_process.start(QStringLiteral(ORVEK_CLI), arguments);
        m_process.waitForStarted();
    }

    qint64 pid() const { return m_process.processId(); }
    bool running() { return m_process.state() == QProcess::Running; }
    void signal(int number) { ::kill(pid_t(m_process.processId()), number); }

    // Waits until standard error holds text, for up to timeoutMs; returns whether it did.
    bool waitForErr(const QString& text, int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (!m_err.contains(text) && waited.elapsed() < timeoutMs && running()) {
            m_process.waitForReadyRead(100);
            m_err += QString::fromUtf8(m_process.readAllStandardError());
        }
        return m_err.contains(text);
    }

    Finished finish() {
        Finished result;
        if (!m_process.waitForFinished(120000)) {
            ADD_FAILURE() << "orvek-cli did not finish";
            m_process.kill();
            m_process.waitForFinished();
            return result;
        }
        result.crashed = m_process.exitStatus() != QProcess::NormalExit;
        result.status = m_process.exitCode();
        result.out = QString::fromUtf8(m_process.readAllStandardOutput());
        result.err = withoutProgress(m_err + QString::fromUtf8(m_process.readAllStandardError()));
        return result;
    }

private:
    QProcess m_process;
    QString m_err;
};

QStringList exportArguments() {
    return {QStringLiteral("export"), QStringLiteral("--inicio"), kInicio,
            QStringLiteral("--final"), kFinal};
}

// The number after "Master rows written: " in a run's summary, or -1.
int masterRowsWritten(const QString& out) {
    static const QRegularExpression line(QStringLiteral("^Master rows written: (\\d+)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(out);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

const QString kWaiting = QStringLiteral("orvek-cli: another export run is writing to this "
                                        "database; waiting up to 30 seconds for it to end\n");

// An environment variable set for the processes started while it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_previous(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    QByteArray m_previous;
    bool m_wasSet;
};

// Adds to the odbc.ini that $ODBCINI names a copy of dataSource reaching its server on
// loopback through port.
void addRelayedDataSource(const QString& dir, const QString& dataSource, const QString& copyName,
                          int port) {
    QFile base(qEnvironmentVariable("ODBCINI"));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    // Every section but an earlier copy, and a new copy of dataSource's.
    QStringList kept;
    QStringList copy{QLatin1Char('[') + copyName + QLatin1Char(']')};
    QString section;
    for (const QString& line : QString::fromUtf8(base.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')))
            section = trimmed.mid(1, trimmed.size() - 2);
        if (section != copyName)
            kept.append(line);
        if (section == dataSource && !trimmed.startsWith(QLatin1Char('[')) && !trimmed.isEmpty() &&
            !trimmed.startsWith(QLatin1String("Servername"), Qt::CaseInsensitive) &&
            !trimmed.startsWith(QLatin1String("Port"), Qt::CaseInsensitive))
            copy.append(trimmed);
    }
    ASSERT_GT(copy.size(), 1) << "no data source " << dataSource.toStdString();
    copy.append(QStringLiteral("Servername=127.0.0.1"));
    copy.append(QStringLiteral("Port=%1").arg(port));
    const QString path = QDir(dir).filePath(QStringLiteral("odbc.ini"));
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n') + copy.join(QLatin1Char('\n')) +
               QLatin1Char('\n'))
                  .toUtf8());
    ini.close();
    // The test database's own data source stays in the copy; the fixture removes that file.
    qputenv("ODBCINI", path.toUtf8());
}

// A relay on loopback to a server on loopback that can be told to fall silent: from then on it
// passes nothing either way and answers nothing, as a hung server or a network that drops
// everything, while every connection stays open. A client that closes its side has the
// relay close the server's side, as the server would see a client that went away.
class Relay {
public:
    explicit Relay(int serverPort) : m_serverPort(serverPort) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { relay(); });
    }
    ~Relay() {
        m_stopping = true;
        m_thread.join();
        for (const auto& [client, server] : m_pairs) {
            ::close(client);
            ::close(server);
        }
        ::close(m_listener);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return m_port; }
    void fallSilent() { m_silent = true; }
    // Holds each request this long before passing it on, as a distant server would: a run
    // over the relay lasts long enough for a test to act in the middle of it.
    void delayRequests(std::chrono::milliseconds delay) { m_delay = delay; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        return address;
    }

    void relay() {
        while (!m_stopping) {
            std::vector<pollfd> polled{{m_listener, POLLIN, 0}};
            for (const auto& [client, server] : m_pairs) {
                polled.push_back({client, POLLIN, 0});
                polled.push_back({server, POLLIN, 0});
            }
            if (::poll(polled.data(), polled.size(), 50) <= 0)
                continue;
            if (polled[0].revents & POLLIN)
                accept();
            for (size_t i = 1; i < polled.size(); ++i) {
                if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                auto& pair = m_pairs[(i - 1) / 2];
                const bool fromClient = (i - 1) % 2 == 0;
                char buffer[65536];
                const ssize_t size =
                    ::read(fromClient ? pair.first : pair.second, buffer, sizeof buffer);
                if (size <= 0) {
                    // Either side gone: the other learns of it. A silent relay keeps the
                    // client's side open until the client closes it.
                    if (!fromClient && m_silent)
                        continue;
                    ::shutdown(pair.first, SHUT_RDWR);
                    ::shutdown(pair.second, SHUT_RDWR);
                    continue;
                }
                if (m_silent)
                    continue;
                if (fromClient && m_delay.load().count() > 0)
                    std::this_thread::sleep_for(m_delay.load());
                const int to = fromClient ? pair.second : pair.first;
                for (ssize_t sent = 0; sent < size;) {
                    const ssize_t n = ::write(to, buffer + sent, size_t(size - sent));
                    if (n <= 0)
                        break;
                    sent += n;
                }
            }
        }
    }

    void accept() {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        m_pairs.emplace_back(client, server);
    }

    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_silent{false};
    std::atomic<std::chrono::milliseconds> m_delay{std::chrono::milliseconds(0)};
    std::atomic<bool> m_stopping{false};
    // Client and server sockets of each connection relayed.
    std::vector<std::pair<int, int>> m_pairs;
    std::thread m_thread;
};

// One database per back-end with the demo data of shapeFor, and a working folder whose
// Vendrake.ini selects it.
class ConcurrentRuns : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        if (GetParam() == TestBackend::Paradox) {
            // The tool never writes a Paradox folder's source tables: they come as the shop's
            // system leaves them.
            db->database().close();
            counts = writeParadoxDemoData(db->settings().caminho, shapeFor(GetParam()));
        } else {
            counts = writeDemoData(db->database(), shapeFor(GetParam()));
            db->database().close();
        }
        writeSettings(db->settings().caminho);
    }

    // The working folder's Vendrake.ini, selecting the database's engine at caminho.
    void writeSettings(const QString& caminho) {
        QFile ini(QDir(work.path()).filePath(QStringLiteral("Vendrake.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[BDados]\r\nTipo=%1\r\nCaminho=%2\r\n")
                      .arg(db->settings().tipo, caminho)
                      .toUtf8());
    }

    qint64 count(const char* table) {
        const Rows rows = db->rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return rows.empty() ? -1 : rows.front().front().toLongLong();
    }

    // Every reduction and item summarised exactly once.
    void expectWholeSummary() {
        EXPECT_EQ(count("OrvekMestre"), counts.reductions);
        EXPECT_EQ(count("OrvekAnalitico"), counts.analyticItems);
        EXPECT_EQ(db->rows("SELECT COUNT(*) FROM (SELECT DISTINCT Emissao, Serie FROM "
                           "OrvekMestre) Chaves"),
                  (Rows{{QString::number(counts.reductions)}}));
    }

    std::unique_ptr<TestDatabase> db;
    DemoDataCounts counts;
    QTemporaryDir work;
};

TEST_P(ConcurrentRuns, TwoRunsAtOnceWriteEachRowOnce) {
    CliProcess first(work.path(), exportArguments());
    CliProcess second(work.path(), exportArguments());
    const Finished a = first.finish();
    const Finished b = second.finish();
    for (const Finished& run : {a, b}) {
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // Nothing but the notice of waiting, at most once.
        EXPECT_TRUE(run.err.isEmpty() || run.err == kWaiting) << run.err.toStdString();
    }
    // One run wrote everything; the other, had it to wait, found nothing left.
    EXPECT_EQ(masterRowsWritten(a.out) + masterRowsWritten(b.out), counts.reductions);
    expectWholeSummary();
}

TEST_P(ConcurrentRuns, ARunWaitsForTheLockSayingSoOnceAndStopsOnSigterm) {
    // Another connection, as another run on another machine would hold it.
    TDatabase holder;
    holder.setDatabaseName(QStringLiteral("Titular"));
    applyConnectionProfile(holder, db->settings());
    holder.open();
    std::unique_ptr<RunLock> lock = holder.backend().lockRun({});

    CliProcess stopped(work.path(), exportArguments());
    ASSERT_TRUE(stopped.waitForErr(kWaiting, 20000));
    stopped.signal(SIGTERM);
    const Finished interrupted = stopped.finish();
    EXPECT_FALSE(interrupted.crashed);
    EXPECT_EQ(interrupted.status, 143);
    EXPECT_EQ(interrupted.err, kWaiting + QStringLiteral("orvek-cli: interrupted\n"));
    EXPECT_EQ(count("OrvekMestre"), 0);

    // The lock's owner ends its run while the next one waits: that one then runs whole.
    CliProcess waiting(work.path(), exportArguments());
    ASSERT_TRUE(waiting.waitForErr(kWaiting, 20000));
    EXPECT_EQ(count("OrvekMestre"), 0);
    lock.reset();
    const Finished done = waiting.finish();
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.err, kWaiting);
    EXPECT_EQ(masterRowsWritten(done.out), counts.reductions);
    expectWholeSummary();
}

TEST_P(ConcurrentRuns, AKilledRunLeavesNoLockBehind) {
    CliProcess killed(work.path(), exportArguments());
    // Inside its run, holding the lock, for as long as the engine takes to write a first part.
    QThread::msleep(GetParam() == TestBackend::Sqlite ? 300 : 1000);
    killed.signal(SIGKILL);
    killed.finish();

    QElapsedTimer elapsed;
    elapsed.start();
    CliProcess next(work.path(), exportArguments());
    const Finished done = next.finish();
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    // Well within the 30 s it would wait for a lock that outlived its run.
    EXPECT_LT(elapsed.elapsed(), 20000);
    expectWholeSummary();
}

TEST_P(ConcurrentRuns, SigintInTheAnalyticPassTakesItsRowsBackAndKeepsTheMasterRows) {
    CliProcess run(work.path(), exportArguments());
    // The master rows are committed when their pass ends; the analytic pass then runs in one
    // transaction until the end.
    QElapsedTimer waited;
    waited.start();
    while (count("OrvekMestre") < counts.reductions && run.running() && waited.elapsed() < 60000)
        QThread::msleep(5);
    if (!run.running())
        GTEST_SKIP() << "the run ended before the signal could be sent";
    run.signal(SIGINT);
    const Finished interrupted = run.finish();
    EXPECT_FALSE(interrupted.crashed);
    EXPECT_EQ(interrupted.status, 130) << interrupted.err.toStdString();
    EXPECT_EQ(interrupted.err, QStringLiteral("orvek-cli: interrupted\n"));
    EXPECT_EQ(count("OrvekMestre"), counts.reductions);
    EXPECT_EQ(count("OrvekAnalitico"), 0);

    // The next run summarises what the interrupted one took back.
    CliProcess rerun(work.path(), exportArguments());
    EXPECT_EQ(rerun.finish().status, 0);
    expectWholeSummary();
}

// The server falls silent in the middle of a run. With the limit on a call at 3 seconds the run
// ends soon after with a message naming the server; with the usual limit, SIGTERM ends it soon
// after as "interrupted". Either way it keeps the master rows it committed, takes its analytic
// rows back, and the next run summarises the rest.
TEST_P(ConcurrentRuns, AServerThatFallsSilentMidRunEndsItWithinTheLimitOrOnSigterm) {
    if (GetParam() != TestBackend::Firebird && GetParam() != TestBackend::Odbc)
        GTEST_SKIP() << "for the server engines";
    const struct {
        const char* limit;
        int signal;
        int status;
    } cases[] = {{"3", 0, 1}, {"300", SIGTERM, 143}};
    for (const auto& c : cases) {
        std::unique_ptr<Relay> relay;
        QString caminho;
        QString expected;
        if (GetParam() == TestBackend::Firebird) {
            relay = std::make_unique<Relay>(3050);
            // "localhost:/path" through the relay's port.
            caminho = QStringLiteral("127.0.0.1/%1:%2")
                          .arg(relay->port())
                          .arg(db->settings().caminho.section(QLatin1Char(':'), 1));
            expected = QStringLiteral("The Firebird server of %1 did not answer for 3 seconds")
                           .arg(caminho);
        } else {
            relay = std::make_unique<Relay>(qEnvironmentVariableIntValue("ORVEK_TEST_PG_PORT"));
            caminho = QStringLiteral("orvek_relayed");
            addRelayedDataSource(work.path(), db->settings().caminho, caminho, relay->port());
            expected = QStringLiteral("The server of the data source %1 did not answer for 3 "
                                      "seconds")
                           .arg(caminho);
        }
        if (c.signal != 0)
            expected = QStringLiteral("interrupted");
        // A run on this small set may otherwise end before the relay falls silent.
        relay->delayRequests(std::chrono::milliseconds(3));
        writeSettings(caminho);
        const ScopedEnvironment limit("ORVEK_STATEMENT_TIMEOUT", c.limit);
        CliProcess run(work.path(), exportArguments());
        // Past the count and into the passes.
        ASSERT_TRUE(run.waitForErr(QStringLiteral("Handled "), 60000));
        relay->fallSilent();
        QElapsedTimer elapsed;
        elapsed.start();
        if (c.signal != 0) {
            QThread::msleep(500);
            run.signal(c.signal);
        }
        const Finished ended = run.finish();
        EXPECT_LT(elapsed.elapsed(), 15000) << c.limit;
        EXPECT_FALSE(ended.crashed);
        EXPECT_EQ(ended.status, c.status);
        // The message alone: no advice on tables the cut connection could no longer list.
        EXPECT_EQ(ended.err.section(QLatin1Char('\n'), 1), QString()) << ended.err.toStdString();
        EXPECT_TRUE(ended.err.startsWith(QStringLiteral("orvek-cli: ") + expected))
            << ended.err.toStdString();
        // Whichever pass it stopped in, the run's analytic rows were taken back.
        EXPECT_EQ(count("OrvekAnalitico"), 0);
    }

    writeSettings(db->settings().caminho);
    CliProcess rerun(work.path(), exportArguments());
    const Finished done = rerun.finish();
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    expectWholeSummary();
}

INSTANTIATE_TEST_SUITE_P(Backends, ConcurrentRuns, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

// A listener on loopback that completes every connection and never reads or answers: the
// kernel accepts connections into the backlog without the program calling accept().
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_socket, 16) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST(SilentServer, ConnectingGivesUpAfter15SecondsNamingTheServer) {
    SilentServer server;
    QTemporaryDir dir;
    // A data source of its own that names the silent port.
    const QString odbcIni = QDir(dir.path()).filePath(QStringLiteral("odbc.ini"));
    {
        QFile file(odbcIni);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("[orvek_silent]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\n"
                           "Port=%1\nDatabase=orvek\nUsername=sa\n")
                .arg(server.port())
                .toUtf8());
    }
    const QByteArray previousOdbcIni = qgetenv("ODBCINI");
    qputenv("ODBCINI", odbcIni.toUtf8());
    const QString firebird =
        QStringLiteral("127.0.0.1/%1:/nowhere/confeccao.fdb").arg(server.port());
    const struct {
        const char* tipo;
        QString caminho;
        QString message;
    } cases[] = {
        {"Interbase", firebird,
         QStringLiteral("The Firebird server of %1 accepted the connection but did not answer "
                        "within 15 seconds")
             .arg(firebird)},
        {"MSSQL", QStringLiteral("orvek_silent"),
         QStringLiteral("The server of the data source orvek_silent did not answer within 15 "
                        "seconds (")},
    };
    for (const auto& c : cases) {
        TDatabase database;
        database.setDatabaseName(QStringLiteral("Silencio"));
        applyConnectionProfile(database, {QString::fromLatin1(c.tipo), c.caminho});
        QElapsedTimer elapsed;
        elapsed.start();
        QString message;
        try {
            database.open();
        } catch (const RuntimeError& error) {
            message = error.message();
        }
        EXPECT_LT(elapsed.elapsed(), 25000) << c.tipo;
        // The driver's own words follow the ODBC message in brackets.
        EXPECT_EQ(message.left(c.message.size()), c.message) << c.tipo;
    }
    qputenv("ODBCINI", previousOdbcIni);
}

// The embedded database in rollback-journal mode, as another program may leave it, with one
// reduction to summarise.
class EmbeddedDatabaseInUse : public testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<TestDatabase>(TestBackend::Sqlite);
        db->database().close();
        ASSERT_TRUE(db->exec("PRAGMA journal_mode=DELETE"));
        ASSERT_TRUE(db->exec("INSERT INTO BR_REDUCAOZ VALUES ('2023-03-01', 'A', '1', 10, 20, "
                             "'MP-20')"));
        db->closeSetupConnection();
        file = QDir(db->settings().caminho).filePath(QStringLiteral("Confeccao.db"));
        QFile ini(QDir(db->settings().caminho).filePath(QStringLiteral("Vendrake.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[BDados]\r\nTipo=Standard\r\nCaminho=%1\r\n")
                      .arg(db->settings().caminho)
                      .toUtf8());
    }

    // Another program's write transaction on the file, committed after holdSeconds; returns
    // once it holds its lock.
    void holdWriteLock(QProcess& other, int holdSeconds) {
        other.start(QStringLiteral("sqlite3"), {file});
        ASSERT_TRUE(other.waitForStarted());
        other.write(
            QStringLiteral("BEGIN IMMEDIATE;\nINSERT INTO BR_ITENS_RZ VALUES ('2023-03-02', "
                           "'B', 'x', '', '1');\nSELECT 'held';\n.shell sleep %1\n"
                           "COMMIT;\n")
                .arg(holdSeconds)
                .toUtf8());
        other.closeWriteChannel();
        while (!other.readAllStandardOutput().contains("held"))
            ASSERT_TRUE(other.waitForReadyRead(10000));
    }

    std::unique_ptr<TestDatabase> db;
    QString file;
};

TEST_F(EmbeddedDatabaseInUse, ARunWaitsOutAnotherProgramsBriefWrite) {
    QProcess other;
    holdWriteLock(other, 1);
    CliProcess run(db->settings().caminho, exportArguments());
    const Finished done = run.finish();
    EXPECT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(masterRowsWritten(done.out), 1);
    other.waitForFinished();
}

TEST_F(EmbeddedDatabaseInUse, AWriteThatOutlastsTheWaitNamesTheLockedFile) {
    QProcess other;
    holdWriteLock(other, 8);
    CliProcess run(db->settings().caminho, exportArguments());
    const Finished failed = run.finish();
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, QStringLiteral("orvek-cli: The database file %1 is locked: another "
                                         "program is writing to it, and still was after 5 "
                                         "seconds\n")
                              .arg(file));
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM OrvekMestre"), (Rows{{"0"}}));
    other.kill();
    other.waitForFinished();
}

TEST_F(EmbeddedDatabaseInUse, AReadOnlyFolderIsNamedAsTheFolder) {
    const QString folder = db->settings().caminho;
    QStringList command = exportArguments();
    QString program = QStringLiteral(ORVEK_CLI);
    if (::geteuid() == 0) {
        // Permissions do not bind root: the run is made as an ordinary user, who may write the
        // file but not the folder.
        ASSERT_EQ(QProcess::execute(QStringLiteral("chown"),
                                    {QStringLiteral("-R"), QStringLiteral("nobody"), folder}),
                  0);
        ASSERT_EQ(QProcess::execute(QStringLiteral("chmod"),
                                    {QStringLiteral("a+x"), QFileInfo(folder).absolutePath()}),
                  0);
        command = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), program} +
                  command;
        program = QStringLiteral("setpriv");
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                               QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup);
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                 QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QProcess run;
    run.setWorkingDirectory(folder);
    run.start(program, command);
    ASSERT_TRUE(run.waitForFinished(60000));
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()),
              QStringLiteral("orvek-cli: The folder %1 is read-only: SQLite must create its "
                             "working files there to write Confeccao.db\n")
                  .arg(folder));
}

} // namespace
