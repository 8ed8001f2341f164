// The layout of a Paradox table: its fields and what its header says, the kinds of field, and
// the table files of a folder.
#include "db/paradox/ParadoxLayout.h"

#include "db/RuntimeError.h"
#include "db/paradox/ParadoxTr.h"
#include "db/paradox/Pxlib.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Returns the part of text after its leading whitespace, as a view into the same characters; a
// blank or empty text gives an empty view.
QStringView skipBlanks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i);
}

// The Paradox field a column type of schema/paradox.sql names; false when it names none.
bool fieldOfType(const QString& name, const QString& type, ParadoxField* field) {
    // The type is trimmed and upper-cased before matching, so "alpha ( 20 )" gives an Alpha field
    // of length 20. A length outside 1 to 255 returns false, as does one too long for toInt, which
    // yields 0.
    static const QRegularExpression alpha(QStringLiteral("^ALPHA\\s*\\(\\s*(\\d+)\\s*\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QString upper = type.trimmed().toUpper();
    // The name is set even when the type is refused, so the caller must not use field after a
    // false return.
    field->name = name;
    const QRegularExpressionMatch m = alpha.match(upper);
    if (m.hasMatch()) {
        field->type = ParadoxType::Alpha;
        field->length = m.captured(1).toInt();
        return field->length >= 1 && field->length <= 255;
    }
    // Kinds of fixed length. Each must equal the whole upper-cased type, so "long" matches but
    // "LONG INTEGER" does not.
    static const struct {
        const char* name;
        int type;
        int length;
    } kinds[] = {{"DATE", ParadoxType::Date, 4},      {"SHORT", ParadoxType::Short, 2},
                 {"LONG", ParadoxType::Long, 4},      {"AUTOINC", ParadoxType::AutoInc, 4},
                 {"TIME", ParadoxType::Time, 4},      {"TIMESTAMP", ParadoxType::Timestamp, 8},
                 {"NUMBER", ParadoxType::Number, 8},  {"MONEY", ParadoxType::Currency, 8},
                 {"LOGICAL", ParadoxType::Logical, 1}};
    for (const auto& kind : kinds) {
        if (upper == QLatin1String(kind.name)) {
            field->type = kind.type;
            field->length = kind.length;
            return true;
        }
    }
    return false;
}

} // namespace

// The exact name is tried first so that the folder is listed only when it misses. If several
// entries differ only in case, the first in entryList's order wins.
QString findFileNoCase(const QString& dir, const QString& fileName) {
    const QDir folder(dir);
    if (folder.exists(fileName))
        return folder.filePath(fileName);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

// Any code not listed gives its number, e.g. 7 gives "unknown (type 7)".
QString paradoxKindName(int type) {
    switch (type) {
    case ParadoxType::Alpha:
        return QStringLiteral("Alpha");
    case ParadoxType::Date:
        return QStringLiteral("Date");
    case ParadoxType::Short:
        return QStringLiteral("Short");
    case ParadoxType::Long:
        return QStringLiteral("Long Integer");
    case ParadoxType::Currency:
        return QStringLiteral("Money");
    case ParadoxType::Number:
        return QStringLiteral("Number");
    case ParadoxType::Logical:
        return QStringLiteral("Logical");
    case ParadoxType::MemoBLOb:
        return QStringLiteral("Memo");
    case ParadoxType::BLOb:
        return QStringLiteral("Binary");
    case ParadoxType::FmtMemoBLOb:
        return QStringLiteral("Formatted Memo");
    case ParadoxType::OLE:
        return QStringLiteral("OLE");
    case ParadoxType::Graphic:
        return QStringLiteral("Graphic");
    case ParadoxType::Time:
        return QStringLiteral("Time");
    case ParadoxType::Timestamp:
        return QStringLiteral("Timestamp");
    case ParadoxType::AutoInc:
        return QStringLiteral("Autoincrement");
    case ParadoxType::BCD:
        return QStringLiteral("BCD");
    case ParadoxType::Bytes:
        return QStringLiteral("Bytes");
    default:
        return QStringLiteral("unknown (type %1)").arg(type);
    }
}

// doc.open throws for a file it cannot open or that fails its checks, so a header is read only
// from a file that passed them.
ParadoxTableInfo readParadoxHeader(const QString& file) {
    PxDoc doc;
    doc.open(file, false);
    return paradoxTableInfo(doc, file);
}

ParadoxTableInfo paradoxTableInfo(const PxDoc& doc, const QString& file) {
    PxHeader header = doc.header();
    ParadoxTableInfo info;
    info.file = file;
    // A code page of 0 or below in the header falls back to 1252.
    info.codePage = header.codePage > 0 ? header.codePage : 1252;
    info.records = header.records;
    info.primaryKeyFields = header.primaryKeyFields;
    // The encryption check comes after the counts are copied, but no info leaves this function for
    // an encrypted table.
    if (header.encrypted) {
        throw RuntimeError(
            Paradox::tr("%1 is encrypted; the tool reads no password-protected table").arg(file));
    }
    info.fields = std::move(header.fields);
    return info;
}

// The cheap prefix test returns false for other statements without running the full expression.
bool parseParadoxCreate(const QString& sql, QString* name, std::vector<ParadoxField>* fields) {
    if (!skipBlanks(sql).startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive))
        return false;
    // The greedy (.*) runs to the last ')', so the parentheses of ALPHA(10) stay inside the column
    // list. "CREATE TABLE T (A ALPHA(10), B LONG);" gives name T with A Alpha 10 and B Long 4.
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = create.match(sql);
    if (!m.hasMatch())
        return false;
    *name = m.captured(1);
    const QString columns = m.captured(2);
    fields->clear();
    // Columns are split on every comma. An empty list "()" yields one empty part, which throws. On
    // a throw, *name is already set and *fields holds the columns read so far.
    for (const QString& part : columns.split(QLatin1Char(','))) {
        const QString column = part.trimmed();
        // The column splits at its first whitespace: the name before it, the type after it. A
        // column with no type throws.
        const qsizetype space = column.indexOf(QRegularExpression(QStringLiteral("\\s")));
        ParadoxField field;
        if (space < 0 || !fieldOfType(column.left(space), column.mid(space + 1), &field)) {
            throw RuntimeError(Paradox::tr("Column '%1' of table %2 names no Paradox field type")
                                   .arg(column, *name));
        }
        fields->push_back(field);
    }
    return true;
}
