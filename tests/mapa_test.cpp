// The Mapa Resumo ECF: a worked example typed by hand (ICMS per line rounded half up, totals that
// add the rounded lines, the grand total carried from the previous master row, the map numbers),
// as its CSV text; then, on every back-end, the previous master rows read with the range's.
#include "db/Database.h"
#include "export/MapaResumo.h"
#include "export/SintegraSource.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);

SintegraMasterRow master(QDate day, const char* serie, const char* equipamento, const char* crz,
                         const char* cooInicial, const char* cooFinal, const char* vendaBruta,
                         const char* grandTotal) {
    SintegraMasterRow row;
    row.emissao = day;
    row.serie = SintegraValue::of(QString::fromLatin1(serie));
    row.equipamento = SintegraValue::of(QString::fromLatin1(equipamento));
    row.modeloFiscal = SintegraValue::of(QStringLiteral("2D"));
    row.reducoes = SintegraValue::of(QString::fromLatin1(crz));
    row.reinicio = SintegraValue::of(QStringLiteral("1"));
    row.cooInicial = SintegraValue::of(QString::fromLatin1(cooInicial));
    row.cooFinal = SintegraValue::of(QString::fromLatin1(cooFinal));
    row.vendaBruta = SintegraValue::of(QString::fromLatin1(vendaBruta));
    row.totalizadorGeral = SintegraValue::of(QString::fromLatin1(grandTotal));
    return row;
}

SintegraAnalyticRow analytic(QDate day, const char* serie, const char* aliquota,
                             const char* amount) {
    return {day, SintegraValue::of(QString::fromLatin1(serie)),
            SintegraValue::of(QString::fromLatin1(aliquota)),
            SintegraValue::of(QString::fromLatin1(amount))};
}

TEST(MapaResumo, WorkedExampleAsItsCsv) {
    const QDate day15(2024, 3, 15);
    const QDate day16(2024, 3, 16);
    SintegraRows rows;
    rows.previousMasters = {master(QDate(2024, 2, 28), "A", "001", "9", "1", "99", "50", "4000")};
    // B has no master row before the range: its grand total before the day is the day's less its
    // gross sales.
    rows.masters = {master(day16, "A", "001", "11", "151", "200", "100", "5100"),
                    master(day15, "B", "002", "5", "1", "9", "10.1", "110.1"),
                    master(day15, "A", "001", "10", "100", "150", "1000", "5000")};
    rows.analytics = {
        // 500.00 x 18 % = 90.00; 100.06 x 7.5 % = 7.5045 -> 7.50.
        analytic(day15, "A", "18", "500"),
        analytic(day15, "A", "7.5", "100.06"),
        analytic(day15, "A", "T", "50"),
        analytic(day15, "A", "N", "20"),
        analytic(day15, "A", "F", "30"),
        analytic(day15, "A", "ISS", "260"),
        analytic(day15, "A", "CANC", "25"),
        analytic(day15, "A", "DESC", "14.95"),
        // 0.25 x 18 % = 0.045 -> 0.05 (half up); 0.06 x 7.5 % = 0.0045 -> 0.00. The day's ICMS at
        // 7.5 % adds the rounded lines, 7.50, not the exact 7.509 rounded, 7.51.
        analytic(day15, "B", "18.00", "0.25"),
        analytic(day15, "B", "7.50", "0.06"),
        analytic(day15, "B", "T", "9.79"),
        analytic(day16, "A", "18", "100"),
    };
    const MapaResumo mapa = buildMapaResumo(rows, kMarch1, kMarch31, 41);
    EXPECT_TRUE(mapa.refusals.empty());
    const QString head = QStringLiteral(
        "Mapa;Dia;Nº ECF;Série;CRZ;CRO;COO inicial;COO final;GT inicial;GT final;Venda bruta;"
        "Cancelamentos;Descontos;Venda líquida;Base 7,50%;ICMS 7,50%;Base 18,00%;ICMS 18,00%;"
        "Isentas;Não tributadas;Substituição tributária;ISSQN;Valor contábil");
    const QStringList lines = {
        head,
        "41;15/03/2024;001;A;10;1;100;150;4.000,00;5.000,00;1.000,00;25,00;14,95;960,05;100,06;"
        "7,50;500,00;90,00;50,00;20,00;30,00;260,00;700,05",
        "41;15/03/2024;002;B;5;1;1;9;100,00;110,10;10,10;0,00;0,00;10,10;0,06;0,00;0,25;0,05;9,79;"
        "0,00;0,00;0,00;10,10",
        "41;Totais do dia;;;;;;;;;1.010,10;25,00;14,95;970,15;100,12;7,50;500,25;90,05;59,79;20,00;"
        "30,00;260,00;710,15",
        "42;16/03/2024;001;A;11;1;151;200;5.000,00;5.100,00;100,00;0,00;0,00;100,00;0,00;0,00;"
        "100,00;18,00;0,00;0,00;0,00;0,00;100,00",
        "42;Totais do dia;;;;;;;;;100,00;0,00;0,00;100,00;0,00;0,00;100,00;18,00;0,00;0,00;0,00;"
        "0,00;100,00",
        ";Totais do período;;;;;;;;;1.110,10;25,00;14,95;1.070,15;100,12;7,50;600,25;108,05;59,79;"
        "20,00;30,00;260,00;810,15",
    };
    // Compared as bytes: reading UTF-8 into a QString drops the BOM.
    const QByteArray csv = mapaCsv(mapa);
    EXPECT_EQ(csv.left(3), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n")),
              lines + QStringList{QString()});
}

TEST(MapaResumo, IcmsIsRoundedHalfUpToTheCent) {
    const struct {
        qint64 base;
        const char* rate;
        qint64 icms;
    } cases[] = {
        {0, "18", 0},
        {25, "18", 5},
        {24, "18", 4},
        {6, "7.5", 0},
        {10006, "7.5", 750},
        {1, "99.99", 1},
        {999999999999999, "25", 250000000000000}, // 9.999.999.999.999,99 x 25 %: no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(icmsCents(c.base, QString::fromLatin1(c.rate)), c.icms)
            << c.base << " x " << c.rate;
}

class MapaOnEveryBackend : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
    }
    std::unique_ptr<TestDatabase> db;
};

// The grand total before the range's first day is the printer's last master row's before it,
// read in the same statement; a printer that has rows only before the range is not read.
TEST_P(MapaOnEveryBackend, TheGrandTotalBeforeTheRangeComesFromThePreviousMasterRow) {
    const QString row =
        QStringLiteral("INSERT INTO OrvekMestre VALUES ('%1', '%2', '001', '2D', 1, "
                       "2, 3, 1, %3, %4, 'MP-20')");
    ASSERT_TRUE(db->exec(
        {row.arg("2024-02-27", "A", "10", "3000.10"), row.arg("2024-02-28", "A", "10", "4000.20"),
         row.arg("2024-03-15", "A", "1000.30", "5000.50"), row.arg("2024-02-29", "Z", "10", "70"),
         QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'A', "
                        "'18', 1000.30)")}));
    const SintegraRows rows =
        readSintegraRows(db->database(), kMarch1, kMarch31, PreviousMasters::Read);
    ASSERT_EQ(rows.previousMasters.size(), 1u);
    EXPECT_EQ(rows.previousMasters.front().emissao, QDate(2024, 2, 28));
    const MapaResumo mapa = buildMapaResumo(rows, kMarch1, kMarch31, 1);
    ASSERT_EQ(mapa.days.size(), 1u);
    ASSERT_EQ(mapa.days.front().lines.size(), 1u);
    EXPECT_EQ(mapa.days.front().lines.front().gtInicial, 400020);
    EXPECT_EQ(mapa.days.front().lines.front().gtFinal, 500050);
    EXPECT_EQ(mapa.totals.icms.at(QStringLiteral("18")), 18005); // 180.054 -> 180.05
    EXPECT_TRUE(mapa.refusals.empty());
    // Without asking, sintegra's reading stays as it was.
    EXPECT_TRUE(readSintegraRows(db->database(), kMarch1, kMarch31).previousMasters.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, MapaOnEveryBackend, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

} // namespace
