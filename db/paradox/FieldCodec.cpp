// A record's fields both ways: decoded into SQLite values, and encoded from an SQLite row.
#include "db/paradox/FieldCodec.h"

#include "db/RuntimeError.h"
#include "db/paradox/ParadoxCheck.h"
#include "db/paradox/ParadoxLayout.h"
#include "db/paradox/ParadoxTr.h"
#include "db/paradox/Pxlib.h"

#include <QDate>
#include <QFileInfo>
#include <QTime>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

// Paradox days count from 1 January of year 1 as day 1; a Julian day number is this much more.
constexpr qint64 kJulianOffset = 1721425;
// Times and timestamps count milliseconds, and 86400000 (24 × 60 × 60 × 1000) splits one into
// whole days and the time left within the day.
constexpr qint64 kMsPerDay = 86400000;
// 31 December 9999 at midnight, as a Paradox timestamp counts it, and a day more.
constexpr double kMaxTimestampMs = 3652060.0 * 86400000.0;

// The decoder's test for an empty field: a field of length 0 also counts as all zero and is bound
// NULL.
bool allZero(const char* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// Seconds are shown only when the value has them: 45296500 gives 12:34:56.500, while 45296000
// gives 12:34:56.
QString msText(qint64 ms) {
    const QTime time = QTime(0, 0).addMSecs(int(ms));
    return time.toString(ms % 1000 != 0 ? QStringLiteral("HH:mm:ss.zzz")
                                        : QStringLiteral("HH:mm:ss"));
}

// Only the table's file name goes into messages, without its directory.
QString fieldText(const QString& table, const ParadoxField& field) {
    return Paradox::tr("field %1 of %2").arg(field.name, QFileInfo(table).fileName());
}

// A day as text the way the engine over the tables stores it: ISO, the time only when not
// midnight.
QString dayTimeText(qint64 ms) {
    // Floor division, so the time left always falls from 0 to kMsPerDay - 1 even before day 0. For
    // example, ms = -1 gives days = -((1 + 86399999) / 86400000) = -1 and rest = 86399999, which
    // is 23:59:59.999 of the day before.
    const qint64 days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    const qint64 rest = ms - days * kMsPerDay;
    const QString day = QDate::fromJulianDay(days + kJulianOffset).toString(Qt::ISODate);
    // A Timestamp at midnight gives the bare day, so it compares equal to a Date of that day.
    return rest == 0 ? day : day + QLatin1Char(' ') + msText(rest);
}

// Reads 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS[.zzz]' or 'YYYY-MM-DDTHH...'; false when it is none.
bool parseDayTime(const QString& text, QDate* day, qint64* msOfDay) {
    *day = QDate::fromString(text.left(10), Qt::ISODate);
    *msOfDay = 0;
    // Text shorter than ten characters, or with no valid ISO day in them, fails here.
    if (!day->isValid())
        return false;
    if (text.size() == 10)
        return true;
    // The size is above 10 by now, so text[10] exists. It must be the separator between day and
    // time.
    if (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return false;
    // Qt::ISODateWithMs takes HH:mm:ss with or without a fraction of a second.
    const QTime time = QTime::fromString(text.mid(11), Qt::ISODateWithMs);
    if (!time.isValid())
        return false;
    *msOfDay = time.msecsSinceStartOfDay();
    return true;
}

} // namespace

// The converter goes from the table's code page to UTF-8. There is one DayText per field, at the
// same index as the field.
RecordDecoder::RecordDecoder(const PxDoc& doc, const ParadoxTableInfo& table)
    : m_doc(doc), m_table(table), m_fromCodePage("UTF-8", codePageName(table.codePage).constData()),
      m_dayTexts(table.fields.size()) {
    if (!m_fromCodePage.valid())
        throw RuntimeError(Paradox::tr("Code page %1 of %2 is not known here")
                               .arg(table.codePage)
                               .arg(table.file));
}

// A record's fields lie back to back in field order, so each field's offset is the sum of the
// lengths before it. SQLite numbers parameters from 1.
void RecordDecoder::bind(char* record, int number, sqlite3_stmt* insert) {
    int offset = 0;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        const ParadoxField& field = m_table.fields[i];
        char* data = record + offset;
        offset += field.length;
        const int column = int(i) + 1;
        // pxlib reads an empty Long Integer or Date as -2147483648 and calls it a value: the
        // field's bytes decide.
        if (allZero(data, field.length)) {
            sqlite3_bind_null(insert, column);
            continue;
        }
        switch (field.type) {
        case ParadoxType::Alpha: {
            // Text ends at the first NUL, or at the field's length when the text fills the field
            // with no NUL after it.
            const int length = int(qstrnlen(data, uint(field.length)));
            // ASCII text is the same in UTF-8: bound straight from the record, which stays
            // until the row is inserted.
            if (isAscii(data, length)) {
                sqlite3_bind_text(insert, column, data, length, SQLITE_STATIC);
                break;
            }
            // The result is not checked, because keepUnmapped lets no code-page byte fail. m_text
            // is reused by the next Alpha field, so SQLITE_TRANSIENT makes SQLite take its own
            // copy.
            m_fromCodePage.convert(data, size_t(length), m_text, true);
            sqlite3_bind_text(insert, column, m_text.constData(), int(m_text.size()),
                              SQLITE_TRANSIENT);
            break;
        }
        case ParadoxType::Short:
            sqlite3_bind_int(insert, column, m_doc.getShort(data, field.length));
            break;
        case ParadoxType::Long:
        case ParadoxType::AutoInc:
        case ParadoxType::Date:
        case ParadoxType::Time: {
            const long value = m_doc.getLong(data, field.length);
            // Long Integer and Autoincrement stop here as integers. Date and Time go on to become
            // text.
            if (field.type == ParadoxType::Long || field.type == ParadoxType::AutoInc) {
                sqlite3_bind_int64(insert, column, value);
                break;
            }
            // Records come grouped by day: the text of the last value is kept.
            DayText& day = m_dayTexts[i];
            // When a field holds the same value as in the previous record, it keeps its text and
            // skips the formatting. The text is bound without a copy, so it must not change until
            // the insert has run. The next bind() of that field is the only place that replaces
            // it.
            if (!day.valid || day.value != qint64(value)) {
                day.text = (field.type == ParadoxType::Date
                                ? QDate::fromJulianDay(value + kJulianOffset).toString(Qt::ISODate)
                                : msText(value))
                               .toLatin1();
                day.value = value;
                day.valid = true;
            }
            sqlite3_bind_text(insert, column, day.text.constData(), int(day.text.size()),
                              SQLITE_STATIC);
            break;
        }
        case ParadoxType::Timestamp: {
            const double value = m_doc.getDouble(data, field.length);
            // Up to the last moment of year 9999: beyond that, or no number at all, the bytes
            // are damage, and the day arithmetic below would overflow.
            if (!(value >= -kMaxTimestampMs && value <= kMaxTimestampMs)) {
                throw RuntimeError(paradoxDamageMessage(
                    m_table.file, Paradox::tr("record %1: %2 holds no timestamp")
                                      .arg(number)
                                      .arg(fieldText(m_table.file, field))));
            }
            DayText& day = m_dayTexts[i];
            // A timestamp is rounded to a whole millisecond before it is split into a day and a
            // time.
            const qint64 ms = qint64(std::llround(value));
            if (!day.valid || day.value != ms) {
                day.text = dayTimeText(ms).toLatin1();
                day.value = ms;
                day.valid = true;
            }
            sqlite3_bind_text(insert, column, day.text.constData(), int(day.text.size()),
                              SQLITE_STATIC);
            break;
        }
        case ParadoxType::Number:
        case ParadoxType::Currency:
            sqlite3_bind_double(insert, column, m_doc.getDouble(data, field.length));
            break;
        case ParadoxType::Logical:
            // Any nonzero byte reads as true.
            sqlite3_bind_int(insert, column, m_doc.getByte(data, field.length) != 0 ? 1 : 0);
            break;
        case ParadoxType::BCD:
            // m_digits is reused for each BCD field, so it is bound as a copy. When getBcd() finds
            // no digits, the field is bound NULL.
            if (m_doc.getBcd(data, field.decimals, &m_digits))
                sqlite3_bind_text(insert, column, m_digits.constData(), int(m_digits.size()),
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, column);
            break;
        default:
            // Memos, pictures and bytes stay NULL: no declared field takes them.
            sqlite3_bind_null(insert, column);
            break;
        }
    }
}

// The converter goes the other way, from UTF-8 to the table's code page. The record is as long as
// all fields together: fields of 10, 4 and 8 bytes make a 22-byte record.
RecordEncoder::RecordEncoder(PxDoc& doc, const ParadoxTableInfo& table)
    : m_doc(doc), m_table(table), m_toCodePage(codePageName(table.codePage).constData(), "UTF-8") {
    if (!m_toCodePage.valid()) {
        throw RuntimeError(Paradox::tr("Code page %1 of %2 is not known here")
                               .arg(table.codePage)
                               .arg(QFileInfo(table.file).fileName()));
    }
    int size = 0;
    for (const ParadoxField& field : table.fields)
        size += field.length;
    m_record.resize(size);
}

char* RecordEncoder::fill(sqlite3_stmt* stmt) {
    // The record starts zeroed, so a NULL column leaves its field all zero (which the decoder
    // reads back as NULL) and short text is followed by NULs.
    std::memset(m_record.data(), 0, size_t(m_record.size()));
    int offset = 0;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        const ParadoxField& field = m_table.fields[i];
        // Statement columns count from 0, the same as the field index.
        if (sqlite3_column_type(stmt, int(i)) != SQLITE_NULL)
            put(field, m_record.data() + offset, stmt, int(i));
        offset += field.length;
    }
    return m_record.data();
}

void RecordEncoder::refuse(const ParadoxField& field, const QString& value,
                           const QString& why) const {
    throw RuntimeError(Paradox::tr("'%1' cannot be written to %2: %3")
                           .arg(value, fieldText(m_table.file, field), why));
}

void RecordEncoder::put(const ParadoxField& field, char* data, sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    // The value as text only where it is read as text or refused: asking SQLite for the
    // text of a number writes it out.
    const char* raw = nullptr;
    int rawLength = 0;
    // The text is fetched once. Later calls reuse raw and rawLength.
    const auto asText = [&] {
        if (raw == nullptr) {
            raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            rawLength = sqlite3_column_bytes(stmt, column);
        }
    };
    const auto text = [&] {
        asText();
        return QString::fromUtf8(raw, rawLength);
    };
    // These three kinds always read the column as text, even when SQLite holds the value as a
    // number.
    if (field.type == ParadoxType::Alpha || field.type == ParadoxType::Date ||
        field.type == ParadoxType::Timestamp)
        asText();
    switch (field.type) {
    case ParadoxType::Alpha: {
        // With keepUnmapped false, a character the code page lacks fails the whole value rather
        // than being replaced.
        if (!m_toCodePage.convert(raw, size_t(rawLength), m_bytes, false)) {
            refuse(field, text(),
                   Paradox::tr("code page %1 has no place for one of its characters")
                       .arg(m_table.codePage));
        }
        // The limit is in bytes after conversion. Text exactly as long as the field is kept with
        // no NUL, which the decoder's qstrnlen() allows.
        if (m_bytes.size() > field.length)
            refuse(field, text(), Paradox::tr("the field holds %1 characters").arg(field.length));
        std::memcpy(data, m_bytes.constData(), size_t(m_bytes.size()));
        return;
    }
    case ParadoxType::Short:
    case ParadoxType::Long:
    case ParadoxType::AutoInc: {
        // The ranges are symmetric, so -32768 and -2147483648 are refused.
        const qint64 low = field.type == ParadoxType::Short ? -32767 : -2147483647;
        const qint64 high = field.type == ParadoxType::Short ? 32767 : 2147483647;
        bool ok = type == SQLITE_INTEGER;
        qint64 value = sqlite3_column_int64(stmt, column);
        // A real is taken only if it is whole and in range: 3.0 is written as 3, while 3.5 or 1e20
        // is refused.
        if (type == SQLITE_FLOAT) {
            // Range first: converting a double beyond 64 bits to an integer is undefined.
            const double d = sqlite3_column_double(stmt, column);
            ok = std::floor(d) == d && d >= double(low) && d <= double(high);
            value = ok ? qint64(d) : 0;
        } else if (type == SQLITE_TEXT) {
            // Text must parse as a whole integer. Any other storage class leaves ok false and is
            // refused.
            value = text().toLongLong(&ok);
        }
        if (!ok || value < low || value > high)
            refuse(field, text(),
                   Paradox::tr("it is not an integer from %1 to %2").arg(low).arg(high));
        if (field.type == ParadoxType::Short)
            m_doc.putShort(data, field.length, short(value));
        else
            m_doc.putLong(data, field.length, int(value));
        return;
    }
    case ParadoxType::Date:
    case ParadoxType::Timestamp: {
        // The rows of a commit mostly share their day: the last one read is kept.
        const QByteArrayView bytes(raw, rawLength);
        // The day is parsed again only when the text or the field's kind differs from the last
        // one. The kind is part of the test because the same text can suit a Timestamp field but
        // be refused by a Date field.
        if (bytes != m_lastDayText || field.type != m_lastDayType) {
            QDate day;
            qint64 ms = 0;
            // A Date field refuses any time other than midnight, such as '2024-05-01 10:00'. A
            // year before 1 is refused too.
            if (!parseDayTime(text(), &day, &ms) || (field.type == ParadoxType::Date && ms != 0) ||
                day.year() < 1)
                refuse(field, text(), Paradox::tr("it is not a day"));
            m_lastDayText = bytes.toByteArray();
            m_lastDayType = field.type;
            // This undoes the decoder's sum: Paradox day = Julian day - 1721425. A timestamp is
            // then days × 86400000 plus the milliseconds of the day.
            m_lastDays = day.toJulianDay() - kJulianOffset;
            m_lastMs = ms;
        }
        if (field.type == ParadoxType::Date)
            m_doc.putLong(data, field.length, int(m_lastDays));
        else
            m_doc.putDouble(data, field.length, double(m_lastDays * kMsPerDay + m_lastMs));
        return;
    }
    case ParadoxType::Time: {
        // A time is stored as milliseconds since midnight: '12:34:56.500' becomes 45296500.
        const QTime time = QTime::fromString(text(), Qt::ISODateWithMs);
        if (!time.isValid())
            refuse(field, text(), Paradox::tr("it is not a time of day"));
        m_doc.putLong(data, field.length, time.msecsSinceStartOfDay());
        return;
    }
    case ParadoxType::Number:
    case ParadoxType::Currency: {
        // Integers and reals are taken as they are, and text must parse as a number. Infinity and
        // NaN are refused.
        bool ok = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        double value = sqlite3_column_double(stmt, column);
        if (type == SQLITE_TEXT)
            value = text().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            refuse(field, text(), Paradox::tr("it is not a number"));
        m_doc.putDouble(data, field.length, value);
        return;
    }
    case ParadoxType::Logical:
        // Any nonzero value is written as 1.
        m_doc.putByte(data, field.length, sqlite3_column_int(stmt, column) != 0 ? 1 : 0);
        return;
    default:
        // Every other kind is refused, BCD included, since no case above writes it. refuse() never
        // returns.
        refuse(field, text(),
               Paradox::tr("the tool writes no %1 field").arg(paradoxKindName(field.type)));
    }
}
