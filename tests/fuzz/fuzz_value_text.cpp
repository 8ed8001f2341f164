// The value text rules over any text: amounts, rates, counters, integers and days, under a
// comma and a point as the decimal separator and a pattern taken from the input. Each either
// gives a text or throws ConversionError; a day written by a pattern reads back as that day.
#include "db/DayPattern.h"
#include "export/ConversionError.h"
#include "export/RegionalSettings.h"
#include "export/ValueText.h"

#include <QDate>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

template <class Rule>
void apply(Rule&& rule) {
    try {
        rule();
    } catch (const ConversionError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte chooses the settings; the rest is the text.
    const bool comma = (data[0] & 1) != 0;
    const RegionalSettings settings{comma ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("m/d/yy"),
                                    comma ? u'/' : u'-', comma ? u',' : u'.'};
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    apply([&] { (void)readDecimal(text, settings); });
    apply([&] { (void)counterNumber(text, settings); });
    apply([&] { (void)rateNumber(text, settings); });
    apply([&] { (void)amount(text); });
    apply([&] { (void)zeroPrefixedAmount(text); });
    apply([&] { (void)readInteger(text); });
    (void)quotedText(text);
    (void)RetirarPontos(text);

    // The text as a day, in the settings' pattern and as a pattern of its own.
    const DayPattern pattern =
        DayPattern::fromShortDatePattern(settings.shortDatePattern, settings.dateSeparator);
    const QDate day = pattern.read(text);
    // Four-digit years only: a two-digit one picks its century when read.
    if (comma && day.isValid() && day.year() >= 1000 && day.year() <= 9999 &&
        pattern.read(dateText(day, settings)) != day)
        std::abort();
    const QDate fixed(2024, 3, 15);
    const QString written = writeDayText(fixed, text.left(64), settings.dateSeparator);
    const DayPattern own = DayPattern::fromShortDatePattern(text.left(64), settings.dateSeparator);
    (void)own.read(written);
    (void)shortDatePatternFromQt(text.left(64));
    return 0;
}
