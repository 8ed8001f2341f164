// The tables whose day arrives as text: the tool's inserts write their day in the run's
// short-date pattern, and each engine turns that text into the day it names.
#pragma once

#include "db/TableNames.h"

#include <QString>
#include <array>

// The tables, spelled as the inserts name them.
inline constexpr std::array<const char*, 2> kDayTextTables = {kMasterTable.data(),
                                                              kAnalyticTable.data()};

// The table of kDayTextTables that sql inserts into, spelled as sql spells it (the names are
// matched without regard to case), or an empty text when sql is no insert into one of them.
// When found and tableEnd is given, *tableEnd is the index in sql just after the table name.
QString dayTextInsertTarget(const QString& sql, qsizetype* tableEnd = nullptr);
