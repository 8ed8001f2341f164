// The Mapa Resumo ECF as a PDF document: A4 landscape, drawn by Qt's own PDF writer.
#pragma once

class QIODevice;
struct MapaResumo;

// Writes mapa to device as a PDF: on each page the title "Mapa Resumo ECF" and the range, each
// day under its map number with its printers' lines and "Totais do dia", the range's totals at
// the end, and "Página X de Y" in the footer. The columns fit the page: the type gets smaller,
// then the lines go in two bands (counters and sales, then taxes), before anything is cut.
// Needs a QGuiApplication (the offscreen platform will do). Throws RuntimeError when the
// document cannot be drawn.
void writeMapaPdf(const MapaResumo& mapa, QIODevice& device);
