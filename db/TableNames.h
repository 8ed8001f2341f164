// The names of the tool's four tables: the source tables the shop's point-of-sale system fills
// and the summary tables the tool writes, spelled as the statement texts spell them; and the
// name of the embedded default's database file.
#pragma once

#include <QLatin1String>
#include <array>

inline constexpr QLatin1String kReductionTable("BR_REDUCAOZ");
inline constexpr QLatin1String kItemTable("BR_ITENS_RZ");
inline constexpr QLatin1String kMasterTable("OrvekMestre");
inline constexpr QLatin1String kAnalyticTable("OrvekAnalitico");

inline constexpr std::array<QLatin1String, 2> kSourceTables = {kReductionTable, kItemTable};
inline constexpr std::array<QLatin1String, 2> kSummaryTables = {kMasterTable, kAnalyticTable};

// The embedded default's database file in the folder the settings name; a folder of Paradox
// tables is copied into a file of the same name for its run.
inline constexpr QLatin1String kDatabaseFileName("Confeccao.db");

// What a table's file name adds to its name in a folder of Paradox tables.
inline constexpr QLatin1String kParadoxTableSuffix(".DB");
