/*
 * Shows progress on standard error in one of two styles. start records the total and rowHandled
 * records each count; the bar redraws at most once per 100 ms, or when the count reaches the
 * total, while the lines style prints once per newly reached tenth. m_contadorDrawn and m_barShown
 * let the destructor draw a final count that was skipped and end the line.
 */
#include "ProgressDisplay.h"

#include "Console.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>

namespace {

constexpr int kBarWidth = 30;
// Often enough to look alive, seldom enough that drawing costs the run nothing.
constexpr qint64 kRedrawIntervalMs = 100;

} // namespace

ProgressDisplay::ProgressDisplay(Style style) : m_style(style) {}

ProgressDisplay::~ProgressDisplay() {
    if (m_style != Style::Bar || !m_barShown)
        return;
    // The last count may have been skipped by the redraw interval; drawing it leaves the final
    // state on screen.
    if (m_contador != m_contadorDrawn)
        drawBar(m_contador);
    writeErr(QStringLiteral("\n"));
}

void ProgressDisplay::start(qint32 total) {
    m_total = total;
    if (m_style == Style::Lines) {
        writeErr(QCoreApplication::translate("ProgressDisplay", "Rows to handle: %1\n").arg(total));
        return;
    }
    drawBar(0);
}

void ProgressDisplay::rowHandled(qint32 contador) {
    m_contador = contador;
    if (m_style == Style::Bar) {
        // The first call always draws, because the timer is not yet valid.
        if (!m_sinceDrawn.isValid() || m_sinceDrawn.elapsed() >= kRedrawIntervalMs ||
            contador == m_total)
            drawBar(contador);
        return;
    }
    if (m_total <= 0)
        return;
    // A row counted beyond the total (another program adding reductions meanwhile) is still
    // counted, but the lines stop at the tenth tenth.
    const int tenths = int(std::min<qint64>(10, qint64(contador) * 10 / m_total));
    if (tenths <= m_tenthsShown)
        return;
    m_tenthsShown = tenths;
    writeErr(QCoreApplication::translate("ProgressDisplay", "Handled %1 of %2 rows (%3%)\n")
                 .arg(contador)
                 .arg(m_total)
                 .arg(qint64(contador) * 100 / m_total));
}

void ProgressDisplay::drawBar(qint32 contador) {
    const int filled =
        m_total <= 0 ? kBarWidth
                     : int(std::min<qint64>(kBarWidth, qint64(contador) * kBarWidth / m_total));
    writeErr(QLatin1Char('\r') +
             QCoreApplication::translate("ProgressDisplay", "[%1%2] %3 / %4 rows")
                 .arg(QString(filled, u'#'), QString(kBarWidth - filled, u'-'))
                 .arg(contador)
                 .arg(m_total));
    m_barShown = true;
    m_contadorDrawn = contador;
    m_sinceDrawn.start();
}
