// Reading Vendrake.ini as Windows reads it, and the connection profiles its Tipo selects.
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/RuntimeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// 3000 characters in a pattern that shows where a value was cut.
std::string longValue() {
    // The letters cycle a to z, so a cut shows where it fell: cut at 2047, the last character kept
    // is 'a' + 2046 % 26 = 'a' + 18, that is 's'.
    std::string value;
    for (int i = 0; i < 3000; ++i)
        value += static_cast<char>('a' + i % 26);
    return value;
}

// When file is std::nullopt nothing is written and the path does not exist, which differs from the
// empty-file case, where a zero-byte file exists.
struct ReadCase {
    const char* name;
    std::optional<std::string> file; // no file at all when empty
    QString tipo;
    QString caminho;
};

// readConnectionSettings returns these for any key the file does not supply, whether the file, the
// section or only that key is missing.
const QString kDefaultTipo = QStringLiteral("Standard");
const QString kDefaultCaminho = QStringLiteral("C:\\Sistemas\\Dados");

// The cases fix the reading rules. Section and key names match in any letter case, but values keep
// theirs. Blanks around names and values are dropped, and lines starting with ; or # are skipped.
// Surrounding double quotes go. Inside a section the first occurrence of a key wins, even when the
// section appears again. Values are cut at 2047 characters. Bytes are read as Windows-1252 unless
// a UTF-8 byte-order mark leads.
TEST(ReadConnectionSettings, ReadsTheFileAsWindowsDoes) {
    const std::string tooLong = longValue();
    // The section-and-key cases: "Tipo:x" is not Tipo, "[BDados" without its bracket leaves the
    // reader in [Outra], and a later [BDADOS] supplies only the Caminho the first one lacked.
    const ReadCase cases[] = {
        {"no file", std::nullopt, kDefaultTipo, kDefaultCaminho},
        {"empty file", "", kDefaultTipo, kDefaultCaminho},
        {"other section only", "[Outra]\nTipo=MSSQL\nCaminho=X\n", kDefaultTipo, kDefaultCaminho},
        {"both keys", "[BDados]\nTipo=Interbase\nCaminho=servidor:/dados/loja.fdb\n", "Interbase",
         "servidor:/dados/loja.fdb"},
        {"one key leaves the other's default", "[BDados]\nTipo=MSSQL\n", "MSSQL", kDefaultCaminho},
        {"Standard in lower case is read as written", "[BDados]\nTipo=standard\n", "standard",
         kDefaultCaminho},
        {"backslashes and commas kept", "[BDados]\nCaminho=C:\\Sistemas\\Dados,2\n", kDefaultTipo,
         "C:\\Sistemas\\Dados,2"},
        {"section and key names in any case", "[bdados]\ntIPO=MSSQL\nCAMINHO=Vendas\n", "MSSQL",
         "Vendas"},
        {"blanks around names and values",
         "  [BDados]  \n\t Tipo \t=  MSSQL  \r\nCaminho =  a b \n", "MSSQL", "a b"},
        {"comment lines skipped", "[BDados]\n; Tipo=Interbase\n# Caminho=X\nTipo=MSSQL\n", "MSSQL",
         kDefaultCaminho},
        {"a semicolon inside a value is text", "[BDados]\nCaminho=D:\\Loja ;2\n", kDefaultTipo,
         "D:\\Loja ;2"},
        {"an indented line is a key, not a continuation",
         "[BDados]\nTipo=MSSQL\n   Caminho=Vendas\n", "MSSQL", "Vendas"},
        {"quotes around a value dropped", "[BDados]\nCaminho=\" C:\\Dados \"\n", kDefaultTipo,
         " C:\\Dados "},
        {"empty value is not the default", "[BDados]\nTipo=\nCaminho=\n", "", ""},
        {"first occurrence wins", "[BDados]\nTipo=MSSQL\nTipo=Interbase\n", "MSSQL",
         kDefaultCaminho},
        {"Windows-1252 text", "[BDados]\nCaminho=C:\\Produ\xe7\xe3o\n", kDefaultTipo,
         QStringLiteral("C:\\Produ\u00e7\u00e3o")},
        {"UTF-8 text with a byte-order mark",
         "\xef\xbb\xbf[BDados]\nCaminho=C:\\Produ\xc3\xa7\xc3\xa3o\n", kDefaultTipo,
         QStringLiteral("C:\\Produ\u00e7\u00e3o")},
        {"a value over 2047 characters is cut, the next line still read",
         "[BDados]\nCaminho=" + tooLong + "\nTipo=MSSQL\n", "MSSQL",
         QString::fromStdString(tooLong.substr(0, 2047))},
        {"a long line's tail is never read as a key of its own",
         "[BDados]\nNota=" + std::string(300, 'x') + "Tipo=MSSQL\n", kDefaultTipo, kDefaultCaminho},
        {"a long comment before the keys", "[BDados]\n;" + std::string(500, '-') + "\nTipo=MSSQL\n",
         "MSSQL", kDefaultCaminho},
        {"a name with a colon is another key", "[BDados]\nTipo:x=MSSQL\nCaminho:=Y\n", kDefaultTipo,
         kDefaultCaminho},
        {"a section line without its bracket changes nothing",
         "[Outra]\nTipo=MSSQL\n[BDados\nCaminho=Y\n", kDefaultTipo, kDefaultCaminho},
        {"the section again later, its first value still wins",
         "[BDados]\nTipo=MSSQL\n[Outra]\nCaminho=X\n[BDADOS]\nTipo=Interbase\nCaminho=Y\n", "MSSQL",
         "Y"},
        {"a value holding an equals sign", "[BDados]\nCaminho=a=b\n", kDefaultTipo, "a=b"},
    };

    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so the no-file case cannot see a file left by an earlier
        // case.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Vendrake.ini"));
        if (c.file) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The explicit size writes the bytes as they are, including the raw Windows-1252
            // bytes, and writes zero bytes for the empty-file case.
            file.write(c.file->data(), static_cast<qint64>(c.file->size()));
        }
        const ConnectionSettings settings = readConnectionSettings(path);
        EXPECT_EQ(settings.tipo, c.tipo);
        EXPECT_EQ(settings.caminho, c.caminho);
    }
}

// A Tipo and Caminho passed to applyConnectionProfile, with the driver name, alias and parameters
// the database must end up with.
struct ProfileCase {
    const char* tipo;
    const char* caminho;
    QString driverName;
    QString aliasName;
    QStringList params;
};

// Only the exact spellings Standard, Interbase and MSSQL choose a profile. Standard sets driver
// STANDARD with PATH taken from Caminho, and Interbase and MSSQL clear the driver and use an
// alias. Any other Tipo, such as a lower-case spelling, a trailing blank or an empty one, gets
// driver STANDARD with no alias and no parameters.
TEST(ApplyConnectionProfile, MatchesTipoExactly) {
    const ProfileCase cases[] = {
        {"Standard",
         "C:\\Sistemas\\Dados",
         "STANDARD",
         "",
         {"PATH=C:\\Sistemas\\Dados", "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"}},
        {"Interbase",
         "localhost:/dados/loja.fdb",
         "",
         "Krevan",
         {"SERVER NAME=localhost:/dados/loja.fdb", "USER NAME=SYSDBA", "password=plumtrove"}},
        {"MSSQL", "VendasSQL", "", "VendasSQL", {"USER NAME=sa"}},
        {"standard", "C:\\Dados", "STANDARD", "", {}},
        {"MSSQL ", "VendasSQL", "STANDARD", "", {}},
        {"", "C:\\Dados", "STANDARD", "", {}},
    };

    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.tipo);
        TDatabase database;
        // Left over from an earlier profile: the new one replaces all of it.
        database.setAliasName(QStringLiteral("Antigo"));
        database.params() << QStringLiteral("PATH=/antigo");

        applyConnectionProfile(database, {QString::fromUtf8(c.tipo), QString::fromUtf8(c.caminho)});
        EXPECT_EQ(database.driverName(), c.driverName);
        EXPECT_EQ(database.aliasName(), c.aliasName);
        EXPECT_EQ(database.params(), c.params);
        // Applying a profile only configures the database; it never opens it.
        EXPECT_FALSE(database.connected());
    }
}

// An open database is closed when a profile is applied, and it opens again under the new profile.
TEST(ApplyConnectionProfile, ClosesAnOpenConnection) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A zero-byte file named after the database is enough for this open to succeed.
    QFile empty(dir.filePath(QStringLiteral("Confeccao.db")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    TDatabase database;
    database.setDatabaseName(QStringLiteral("Confeccao"));
    database.setDriverName(QStringLiteral("STANDARD"));
    database.params() << QStringLiteral("PATH=") + dir.path();
    database.open();
    ASSERT_TRUE(database.connected());

    applyConnectionProfile(database, {QStringLiteral("Standard"), dir.path()});
    EXPECT_FALSE(database.connected());
    database.open();
    EXPECT_TRUE(database.connected());
}

} // namespace

namespace {

// Usuario and Senha override the profiles' fixed logins, which stay the defaults; an empty
// value is a value (an empty password).
TEST(ConnectionCredentials, UsuarioAndSenhaReplaceTheFixedLoginsOnlyWhenGiven) {
    // Each case gives a file's text, the Tipo read from it, and the parameters the profile builds
    // from the whole settings read.
    struct Case {
        const char* file;
        const char* tipo;
        QStringList params;
    };
    // In these cases, blanks around " LOJA " are dropped, the quotes around the password go while
    // the inner quote and equals sign stay, and an empty first Senha beats a later one. Logins in
    // another section are ignored.
    const Case cases[] = {
        {"[BDados]\nTipo=Interbase\nCaminho=h:/d.fdb\n",
         "Interbase",
         {"SERVER NAME=h:/d.fdb", "USER NAME=SYSDBA", "password=plumtrove"}},
        {"[BDados]\nTipo=Interbase\nCaminho=h:/d.fdb\nusuario = LOJA \nSENHA=\"s3 'gr=do\"\n",
         "Interbase",
         {"SERVER NAME=h:/d.fdb", "USER NAME=LOJA", "password=s3 'gr=do"}},
        {"[BDados]\nTipo=Interbase\nCaminho=h:/d.fdb\nSenha=\nSenha=segunda\n",
         "Interbase",
         {"SERVER NAME=h:/d.fdb", "USER NAME=SYSDBA", "password="}},
        {"[BDados]\nTipo=MSSQL\nCaminho=Vendas\n", "MSSQL", {"USER NAME=sa"}},
        {"[BDados]\nTipo=MSSQL\nCaminho=Vendas\nUsuario=orvek\nSenha=x;y\n",
         "MSSQL",
         {"USER NAME=orvek", "password=x;y"}},
        {"[Outra]\nUsuario=u\nSenha=s\n[BDados]\nTipo=MSSQL\nCaminho=Vendas\n",
         "MSSQL",
         {"USER NAME=sa"}},
        // A folder has no login.
        {"[BDados]\nTipo=Standard\nCaminho=/d\nUsuario=u\nSenha=s\n",
         "Standard",
         {"PATH=/d", "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"}},
    };
    // All cases share one path; each write truncates the file so no text from a longer earlier
    // case remains.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vendrake.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        // The settings go straight from the file into the profile, so each case checks reading and
        // applying together.
        const ConnectionSettings settings = readConnectionSettings(path);
        EXPECT_EQ(settings.tipo, QString::fromUtf8(c.tipo));
        TDatabase database;
        applyConnectionProfile(database, settings);
        EXPECT_EQ(database.params(), c.params);
    }
}

// A login the server refuses is reported without the password.
TEST(ConnectionCredentials, ARefusedLoginNeverShowsThePassword) {
    // The test needs a running server, so it is skipped unless this variable names its folder; the
    // database file named below does not exist there.
    if (qEnvironmentVariableIsEmpty("ORVEK_TEST_FIREBIRD_DIR"))
        GTEST_SKIP() << "ORVEK_TEST_FIREBIRD_DIR names no Firebird server's folder";
    ConnectionSettings settings;
    settings.tipo = QStringLiteral("Interbase");
    settings.caminho =
        qEnvironmentVariable("ORVEK_TEST_FIREBIRD_DIR") + QStringLiteral("/no-such-database.fdb");
    // Caminho becomes "localhost:" followed by the file path, the host:path form that the
    // Interbase profile puts into SERVER NAME.
    settings.caminho.prepend(QStringLiteral("localhost:"));
    settings.usuario = QStringLiteral("SYSDBA");
    settings.senha = QStringLiteral("Segredo-9f3k");
    TDatabase database;
    database.setDatabaseName(QStringLiteral("Confeccao"));
    applyConnectionProfile(database, settings);
    try {
        database.open();
        ADD_FAILURE() << "the server took a wrong password";
    } catch (const RuntimeError& error) {
        // No part of the configured password may appear in the message, but the word "password"
        // must, so the user still learns what was refused.
        EXPECT_FALSE(error.message().contains(QStringLiteral("Segredo")))
            << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("password")))
            << error.message().toStdString();
    }
}

} // namespace

namespace {

// The file the tool writes (the demo folder's) reads back as the settings it was made from.
TEST(SettingsFileText, ReadsBackAsTheSettingsWritten) {
    // login gives a user and an empty password, which must still be written as "Senha=" and read
    // back. accented sets only a folder with accents and a semicolon, so its text has no Usuario
    // or Senha line.
    ConnectionSettings login;
    login.tipo = QStringLiteral("Interbase");
    login.caminho = QStringLiteral("servidor:/dados/loja.fdb");
    login.usuario = QStringLiteral("LOJA");
    login.senha = QString();
    ConnectionSettings accented;
    // The accented text is written as UTF-8 without a byte-order mark, and the read-back check
    // expects the accents to survive.
    accented.caminho = QStringLiteral("/srv/Produ\u00e7\u00e3o;1");
    const struct {
        const char* name;
        ConnectionSettings settings;
        QByteArray text;
    } cases[] = {
        {"accented folder", accented,
         "[BDados]\nTipo=Standard\nCaminho=/srv/Produ\xc3\xa7\xc3\xa3o;1\n"},
        {"login with an empty password", login,
         "[BDados]\nTipo=Interbase\nCaminho=servidor:/dados/loja.fdb\nUsuario=LOJA\nSenha=\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Vendrake.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The exact bytes are compared first, then the same bytes are read back into all four
        // fields, so the writer and readConnectionSettings must agree.
        const QByteArray text = settingsFileText(c.settings);
        EXPECT_EQ(text, c.text);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        const ConnectionSettings read = readConnectionSettings(path);
        EXPECT_EQ(read.tipo, c.settings.tipo);
        EXPECT_EQ(read.caminho, c.settings.caminho);
        EXPECT_EQ(read.usuario, c.settings.usuario);
        EXPECT_EQ(read.senha, c.settings.senha);
    }
}

} // namespace
