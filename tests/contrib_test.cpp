// The scheduler files shipped under contrib/: systemd accepts the service and its timer, and the
// command each of them runs, taken from the file as systemd and cron would read it, summarises
// the last seven days of a demo database, in Portuguese as the files ask, and then, run again,
// writes nothing twice.
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kContrib = QStringLiteral(ORVEK_SOURCE_DIR "/contrib");
const QString kInstalledCli = QStringLiteral("/usr/local/bin/orvek-cli");
const QString kShopFolder = QStringLiteral("/srv/loja");

QString readText(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The value of the unit file's first KEY= line.
QString unitValue(const QString& unit, const QString& key) {
    for (const QString& line : unit.split(u'\n'))
        if (line.startsWith(key + u'='))
            return line.mid(key.size() + 1);
    return {};
}

// N of the summary line "Linhas mestre gravadas: N"; -1 for another line.
int masterRows(const QString& line) {
    const QString label = QStringLiteral("Linhas mestre gravadas: ");
    return line.startsWith(label) ? line.mid(label.size()).toInt() : -1;
}

struct ShellRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs command with /bin/sh, the program path replaced by the one just built, with only the
// locale given (a scheduler sets nothing else) and today as the demo's "today".
ShellRun runShell(QString command, const QString& locale, const QString& dir) {
    command.replace(kInstalledCli, QStringLiteral(ORVEK_CLI));
    QProcess process;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    if (!locale.isEmpty())
        environment.insert(locale.section(u'=', 0, 0), locale.section(u'=', 1));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    ShellRun run;
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "did not finish: " << command.toStdString();
        return run;
    }
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A demo folder whose data ends yesterday, and the summary's first line for the last 7 days.
class ScheduledRun : public testing::Test {
protected:
    void SetUp() override {
        today = QDate::currentDate();
        shop = QDir(work.path()).filePath(QStringLiteral("loja"));
        QProcess demo;
        demo.start(QStringLiteral(ORVEK_CLI), {QStringLiteral("demo"), shop});
        ASSERT_TRUE(demo.waitForFinished(120000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
        days = QStringLiteral("Dias: %1 a %2")
                   .arg(today.addDays(-7).toString(Qt::ISODate),
                        today.addDays(-1).toString(Qt::ISODate));
    }

    void TearDown() override {
        if (QDate::currentDate() != today)
            GTEST_SKIP() << "the day changed during the test";
    }

    QTemporaryDir work;
    QString shop;
    QDate today;
    QString days;
};

TEST(SchedulerFiles, SystemdAcceptsTheServiceAndTheTimer) {
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(analyze, {QStringLiteral("verify"),
                           kContrib + QStringLiteral("/systemd/orvek-export.service"),
                           kContrib + QStringLiteral("/systemd/orvek-export.timer"),
                           kContrib + QStringLiteral("/systemd/orvek-alert@.service")});
    ASSERT_TRUE(verify.waitForFinished(60000));
    EXPECT_EQ(verify.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(verify.readAll()), QString());
}

TEST_F(ScheduledRun, TheServiceCommandSummarisesTheLastSevenDaysOnce) {
    const QString unit = readText(kContrib + QStringLiteral("/systemd/orvek-export.service"));
    EXPECT_EQ(unitValue(unit, QStringLiteral("WorkingDirectory")), kShopFolder);
    const QString locale = unitValue(unit, QStringLiteral("Environment"));
    EXPECT_EQ(locale, QStringLiteral("LC_ALL=pt_BR.UTF-8"));
    // systemd's own escapes: %% for a percent sign, $$ for a dollar sign.
    QString command = unitValue(unit, QStringLiteral("ExecStart"));
    command.replace(QStringLiteral("%%"), QStringLiteral("%"))
        .replace(QStringLiteral("$$"), QStringLiteral("$"));

    const ShellRun first = runShell(command, locale, shop);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    const QStringList lines = first.out.split(u'\n');
    EXPECT_EQ(lines.front(), days);
    EXPECT_GT(masterRows(lines.value(1)), 0) << first.out.toStdString();
    const ShellRun again = runShell(command, locale, shop);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out.split(u'\n', Qt::SkipEmptyParts).back(),
              QStringLiteral("Nada a gravar: todas as reduções Z destes dias já estão resumidas."));
}

TEST_F(ScheduledRun, TheCronCommandSummarisesTheLastSevenDaysOnceIntoItsLog) {
    QString line;
    for (const QString& candidate :
         readText(kContrib + QStringLiteral("/cron/orvek-export")).split(u'\n'))
        if (!candidate.isEmpty() && candidate.front().isDigit())
            line = candidate;
    // Five time fields and the user, then the command, where cron reads \% as a percent sign.
    const QStringList fields = line.split(u' ');
    ASSERT_GT(fields.size(), 6) << line.toStdString();
    EXPECT_EQ(fields.mid(0, 6).join(u' '), QStringLiteral("30 6 * * * orvek"));
    QString command = fields.mid(6).join(u' ');
    command.replace(QStringLiteral("\\%"), QStringLiteral("%")).replace(kShopFolder, shop);

    for (int run = 0; run < 2; ++run) {
        const ShellRun result = runShell(command, {}, work.path());
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
    }
    const QStringList log =
        readText(QDir(shop).filePath(QStringLiteral("orvek-export.log"))).split(u'\n');
    EXPECT_EQ(log.filter(QStringLiteral("Dias: ")), (QStringList{days, days}));
    const QStringList written = log.filter(QStringLiteral("Linhas mestre gravadas: "));
    ASSERT_EQ(written.size(), 2);
    EXPECT_GT(masterRows(written[0]), 0);
    EXPECT_EQ(masterRows(written[1]), 0);

    // A run that fails says so in one line on standard error, which cron mails, keeps its
    // status, and still puts its whole output in the log.
    ASSERT_TRUE(QFile::remove(QDir(shop).filePath(QStringLiteral("Vendrake.ini"))));
    const ShellRun failed = runShell(command, {}, work.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(
        failed.err.split(u'\n').front(),
        QStringLiteral("orvek-cli export ended with status 1: see %1/orvek-export.log").arg(shop));
    EXPECT_EQ(failed.out, QString());
    const QString after = readText(QDir(shop).filePath(QStringLiteral("orvek-export.log")));
    EXPECT_TRUE(after.contains(QStringLiteral("Vendrake.ini"))) << after.toStdString();
}

} // namespace
