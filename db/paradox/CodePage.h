// Text between a table's code page and UTF-8, through iconv.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <iconv.h>

// Whether text holds only ASCII, which every code page a table may name keeps as it is.
inline bool isAscii(const char* text, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// iconv's name of a table's code page; 1252 when the header names none.
QByteArray codePageName(int codePage);

// One direction of a conversion, from one code page to another, as iconv names them.
class Converter {
public:
    Converter(const char* to, const char* from);
    ~Converter();
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // False when iconv does not know one of the two code pages.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts inLength bytes at in into out. False when a character has no place in the target
    // code page, unless keepUnmapped: then a byte the source code page leaves undefined reads as
    // the Latin-1 character of that code (the target being UTF-8).
    bool convert(const char* in, size_t inLength, QByteArray& out, bool keepUnmapped);

private:
    iconv_t m_cd;
};
