/*
 * Draws a Mapa Resumo as a landscape A4 PDF. writeMapaPdf opens a painter on a QPdfWriter, builds
 * a Layout and has it paint. The Layout constructor first picks a type size and decides whether
 * all columns fit in one band or must split into two: the fixed columns, then the day and ECF
 * number again with the tax columns. It then sets the column widths and flattens each day into a
 * heading plus, for each band, a header, its lines, a total and a gap. paint paginates those items
 * and draws each page's frame and items, so the page count is known before the first page is
 * drawn.
 */
#include "report/MapaPdf.h"

#include "db/RuntimeError.h"
#include "export/MapaResumo.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Exists only to give tr() the context MapaPdf for the error messages thrown below.
class MapaPdf final {
    Q_DECLARE_TR_FUNCTIONS(MapaPdf)
};

// Also sets the rule width in paintItem: 300 / 200 = 1.5 dots.
constexpr int kResolution = 300;    // dots per inch of the drawing
constexpr int kFixedColumns = 13;   // day ... net sales; the taxes follow
constexpr int kIdentityColumns = 2; // day and ECF number, repeated in the second band

// The type sizes tried, largest first, before the lines are split into two bands.
const std::vector<qreal> kTypeSizes = {8.0, 7.5, 7.0, 6.5, 6.0, 5.5, 5.0};

QString dayText(QDate day) {
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

// What the page holds in a row of a table or between tables.
struct Item {
    // band selects which of m_bands and m_widths a row uses; headings and gaps ignore it.
    enum class Kind { DayHeading, Header, Line, Total, Gap };
    Kind kind = Kind::Gap;
    int band = 0;
    QStringList cells; // all columns; a band shows its own
    QString text;      // a heading
};

class Layout {
public:
    // The order is needed: chooseBands compares widths with the page width, the row height is
    // measured only once the type size is chosen, and buildItems needs m_bands.
    Layout(const MapaResumo& mapa, QPdfWriter& writer)
        : m_mapa(mapa), m_columns(mapaColumns(mapa.rates)), m_writer(writer) {
        m_pageWidth = writer.width();
        m_pageHeight = writer.height();
        chooseBands();
        // A row is 1.35 font heights; a header is two rows, so a two-line header from headerLines
        // fits.
        m_rowHeight = QFontMetricsF(font(false), &m_writer).height() * 1.35;
        m_headerHeight = m_rowHeight * 2;
        buildItems();
    }

    void paint(QPainter& painter) {
        const std::vector<std::vector<std::pair<std::size_t, qreal>>> pages = paginate();
        for (std::size_t page = 0; page < pages.size(); ++page) {
            if (page != 0 && !m_writer.newPage())
                throw RuntimeError(MapaPdf::tr("The PDF writer could not start a new page"));
            paintPageFrame(painter, int(page) + 1, int(pages.size()));
            for (const auto& [index, y] : pages[page])
                paintItem(painter, m_items[index], y);
        }
    }

private:
    // scale multiplies the chosen size, e.g. 7.0 × 1.6 = 11.2 pt for the page title.
    QFont font(bool bold, qreal scale = 1.0) const {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(m_typeSize * scale);
        f.setBold(bold);
        return f;
    }

    // A header split at the blank nearest its middle, to take two short lines.
    static QStringList headerLines(const QString& header) {
        // Example: "Venda bruta diária" has 18 characters, so the middle is 9. The blanks at 5 and
        // 11 are 4 and 2 away, so it splits into "Venda bruta" and "diária". On a tie the first
        // blank wins, because the comparison is strict. Headers under 10 characters, or with no
        // blank, stay on one line.
        const qsizetype middle = header.size() / 2;
        qsizetype best = -1;
        for (qsizetype i = 0; i < header.size(); ++i)
            if (header[i] == u' ' && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
                best = i;
        if (best < 0 || header.size() < 10)
            return {header};
        return {header.left(best), header.mid(best + 1)};
    }

    // Every cell is measured in bold, even the plain line cells, so a width covers both faces.
    // Each width is the widest header line or cell of any table in the range plus two zeros of
    // padding, so a column is equally wide on every day.
    std::vector<qreal> columnWidths(const std::vector<int>& band) const {
        const QFontMetricsF plain(font(false), &m_writer);
        const QFontMetricsF bold(font(true), &m_writer);
        const qreal padding = plain.horizontalAdvance(QStringLiteral("00"));
        std::vector<qreal> widths;
        for (int column : band) {
            qreal width = 0;
            for (const QString& line : headerLines(m_columns[column]))
                width = std::max(width, bold.horizontalAdvance(line));
            for (const QStringList& cells : m_allCells)
                width = std::max(width, bold.horizontalAdvance(cells.value(column)));
            widths.push_back(width + padding);
        }
        return widths;
    }

    qreal bandWidth(const std::vector<int>& band) const {
        const std::vector<qreal> widths = columnWidths(band);
        return std::accumulate(widths.begin(), widths.end(), qreal(0));
    }

    // One band at the largest type that fits; else two bands at the largest that fits; else
    // two bands at the smallest type.
    void chooseBands() {
        for (const MapaDay& day : m_mapa.days) {
            for (const MapaLine& line : day.lines)
                m_allCells.push_back(mapaCells(day.day, line, m_mapa.rates));
            m_allCells.push_back(
                mapaTotalCells(QStringLiteral("Totais do dia"), day.totals, m_mapa.rates));
        }
        m_allCells.push_back(
            mapaTotalCells(QStringLiteral("Totais do período"), m_mapa.totals, m_mapa.rates));

        std::vector<int> all;
        for (int i = 0; i < m_columns.size(); ++i)
            all.push_back(i);
        std::vector<int> first;
        for (int i = 0; i < kFixedColumns; ++i)
            first.push_back(i);
        std::vector<int> second;
        for (int i = 0; i < kIdentityColumns; ++i)
            second.push_back(i);
        for (int i = kFixedColumns; i < m_columns.size(); ++i)
            second.push_back(i);

        for (const std::vector<std::vector<int>>& bands :
             {std::vector<std::vector<int>>{all}, std::vector<std::vector<int>>{first, second}}) {
            for (qreal size : kTypeSizes) {
                m_typeSize = size;
                if (std::all_of(bands.begin(), bands.end(), [&](const std::vector<int>& band) {
                        return bandWidth(band) <= m_pageWidth;
                    })) {
                    setBands(bands);
                    return;
                }
            }
        }
        // Reached when even two bands at 5 pt are wider than the page; they are used anyway.
        m_typeSize = kTypeSizes.back();
        setBands({first, second});
    }

    void setBands(const std::vector<std::vector<int>>& bands) {
        m_bands = bands;
        m_widths.clear();
        for (const std::vector<int>& band : bands) {
            std::vector<qreal> widths = columnWidths(band);
            // Spread what is left of the page over the columns, so each band spans it.
            const qreal total = std::accumulate(widths.begin(), widths.end(), qreal(0));
            // The spare width is split equally, not in proportion: widths 100 and 200 on a
            // 400-wide page become 150 and 250.
            if (total < m_pageWidth)
                for (qreal& width : widths)
                    width += (m_pageWidth - total) / qreal(widths.size());
            m_widths.push_back(widths);
        }
    }

    void buildItems() {
        // Emits the whole table once per band. With two bands, a day shows the first band's
        // header, lines and total, then the same rows again in the second band's columns.
        const auto tables = [&](const std::vector<QStringList>& lines, const QStringList& total) {
            for (int band = 0; band < int(m_bands.size()); ++band) {
                // A header's cells are the column names themselves.
                m_items.push_back({Item::Kind::Header, band, m_columns, {}});
                for (const QStringList& cells : lines)
                    m_items.push_back({Item::Kind::Line, band, cells, {}});
                m_items.push_back({Item::Kind::Total, band, total, {}});
                m_items.push_back({Item::Kind::Gap, band, {}, {}});
            }
        };
        for (const MapaDay& day : m_mapa.days) {
            m_items.push_back(
                {Item::Kind::DayHeading,
                 0,
                 {},
                 QStringLiteral("Mapa nº %1 — %2").arg(day.numero).arg(dayText(day.day))});
            std::vector<QStringList> lines;
            for (const MapaLine& line : day.lines)
                lines.push_back(mapaCells(day.day, line, m_mapa.rates));
            tables(lines,
                   mapaTotalCells(QStringLiteral("Totais do dia"), day.totals, m_mapa.rates));
        }
        m_items.push_back({Item::Kind::DayHeading, 0, {}, QStringLiteral("Totais do período")});
        // The period table has no lines, only a header and the period totals in each band.
        tables({},
               mapaTotalCells(QStringLiteral("Totais do período"), m_mapa.totals, m_mapa.rates));
    }

    qreal heightOf(const Item& item) const {
        switch (item.kind) {
        case Item::Kind::Header:
            return m_headerHeight;
        case Item::Kind::Gap:
            // A gap is 0.6 of a row.
            return m_rowHeight * 0.6;
        default:
            return m_rowHeight;
        }
    }

    // Leaves 3.2 rows at the top for the title (1.6 rows) and the period line (1.2 rows).
    qreal bodyTop() const { return m_rowHeight * 3.2; }
    // Leaves 1.6 rows at the bottom, where paintPageFrame writes the page number 0.4 row below the
    // body.
    qreal bodyBottom() const { return m_pageHeight - m_rowHeight * 1.6; }

    // The items of each page with the top of each. A day starts a new page when it does not fit
    // in what is left of the page; a table that runs over a page repeats its header.
    std::vector<std::vector<std::pair<std::size_t, qreal>>> paginate() const {
        // Starts with one page; items are never empty, because the period heading is always added.
        std::vector<std::vector<std::pair<std::size_t, qreal>>> pages(1);
        qreal y = bodyTop();
        std::size_t header = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const Item& item = m_items[i];
            if (item.kind == Item::Kind::DayHeading) {
                // The block runs from this heading up to the next one: the whole day in every
                // band.
                qreal block = 0;
                for (std::size_t j = i; j < m_items.size(); ++j) {
                    if (j != i && m_items[j].kind == Item::Kind::DayHeading)
                        break;
                    block += heightOf(m_items[j]);
                }
                // The empty-page test keeps a day taller than a whole page from leaving a blank
                // page. Such a day starts on a fresh page and is then split row by row below.
                if (y + block > bodyBottom() && !pages.back().empty()) {
                    pages.emplace_back();
                    y = bodyTop();
                }
            }
            // Remembers the latest header so that a line or total carried onto a new page can
            // repeat it.
            if (item.kind == Item::Kind::Header)
                header = i;
            // The same empty-page test guarantees each page gets at least one item, even when a
            // single item is taller than the body.
            if (y + heightOf(item) > bodyBottom() && !pages.back().empty()) {
                pages.emplace_back();
                y = bodyTop();
                if (item.kind == Item::Kind::Line || item.kind == Item::Kind::Total) {
                    pages.back().push_back({header, y});
                    y += heightOf(m_items[header]);
                }
            }
            // A gap that would open a page is dropped, so no page starts with blank space.
            if (item.kind == Item::Kind::Gap && pages.back().empty())
                continue;
            pages.back().push_back({i, y});
            y += heightOf(item);
        }
        return pages;
    }

    void paintPageFrame(QPainter& painter, int page, int pages) {
        painter.setPen(Qt::black);
        painter.setFont(font(true, 1.6));
        const qreal titleHeight = m_rowHeight * 1.6;
        painter.drawText(QRectF(0, 0, m_pageWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Mapa Resumo ECF"));
        painter.setFont(font(false, 1.1));
        QString range =
            QStringLiteral("Período: %1 a %2").arg(dayText(m_mapa.inicio), dayText(m_mapa.final));
        // The map numbers come from the first and last day, so they are shown only when there is a
        // day.
        if (!m_mapa.days.empty())
            range += QStringLiteral("   Mapas nº %1 a %2")
                         .arg(m_mapa.days.front().numero)
                         .arg(m_mapa.days.back().numero);
        painter.drawText(QRectF(0, titleHeight, m_pageWidth, m_rowHeight * 1.2),
                         Qt::AlignLeft | Qt::AlignVCenter, range);
        painter.setFont(font(false));
        painter.drawText(QRectF(0, bodyBottom() + m_rowHeight * 0.4, m_pageWidth, m_rowHeight),
                         Qt::AlignHCenter | Qt::AlignVCenter,
                         QStringLiteral("Página %1 de %2").arg(page).arg(pages));
    }

    void paintItem(QPainter& painter, const Item& item, qreal y) {
        if (item.kind == Item::Kind::Gap)
            return;
        if (item.kind == Item::Kind::DayHeading) {
            painter.setFont(font(true, 1.15));
            painter.drawText(QRectF(0, y, m_pageWidth, m_rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, item.text);
            return;
        }
        const std::vector<int>& band = m_bands[std::size_t(item.band)];
        const std::vector<qreal>& widths = m_widths[std::size_t(item.band)];
        const qreal height = heightOf(item);
        // Cells are inset by half a zero's width on each side.
        const qreal inset = QFontMetricsF(font(false), &m_writer).horizontalAdvance(u'0') / 2;
        if (item.kind == Item::Kind::Header)
            painter.fillRect(QRectF(0, y, m_pageWidth, height), QColor(225, 225, 225));
        // Headers and totals are bold, lines are plain.
        painter.setFont(font(item.kind != Item::Kind::Line));
        qreal x = 0;
        for (std::size_t i = 0; i < band.size(); ++i) {
            const int column = band[i];
            const QRectF cell(x + inset, y, widths[i] - 2 * inset, height);
            if (item.kind == Item::Kind::Header) {
                painter.drawText(cell, Qt::AlignCenter,
                                 headerLines(item.cells.value(column)).join(u'\n'));
            } else {
                // Day, ECF number and serial read from the left; counters and amounts from the
                // right, so their digits line up.
                const bool text = column < 3;
                painter.drawText(cell, (text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                                 item.cells.value(column));
            }
            x += widths[i];
        }
        QPen pen(QColor(120, 120, 120));
        pen.setWidthF(kResolution / 200.0);
        painter.setPen(pen);
        // A total gets a rule above as well as the rule below that every table row gets.
        if (item.kind == Item::Kind::Total)
            painter.drawLine(QPointF(0, y), QPointF(m_pageWidth, y));
        painter.drawLine(QPointF(0, y + height), QPointF(m_pageWidth, y + height));
        painter.setPen(Qt::black);
    }

    const MapaResumo& m_mapa;
    QStringList m_columns;
    QPdfWriter& m_writer;
    qreal m_pageWidth = 0;
    qreal m_pageHeight = 0;
    qreal m_typeSize = kTypeSizes.front();
    qreal m_rowHeight = 0;
    qreal m_headerHeight = 0;
    std::vector<QStringList> m_allCells;
    std::vector<std::vector<int>> m_bands;
    std::vector<std::vector<qreal>> m_widths;
    std::vector<Item> m_items;
};

} // namespace

// Throws RuntimeError when the painter cannot begin, a new page cannot be started or the document
// cannot be finished. Any partial output may already be in the device.
void writeMapaPdf(const MapaResumo& mapa, QIODevice& device) {
    QPdfWriter writer(&device);
    // This must be set before the Layout is built, because the Layout reads the writer's width and
    // height in these dots and measures its fonts against the writer.
    writer.setResolution(kResolution);
    writer.setTitle(QStringLiteral("Mapa Resumo ECF"));
    writer.setCreator(QStringLiteral("Orvek"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw RuntimeError(MapaPdf::tr("The PDF writer could not start the document"));
    Layout layout(mapa, writer);
    layout.paint(painter);
    if (!painter.end())
        throw RuntimeError(MapaPdf::tr("The PDF writer could not finish the document"));
}
