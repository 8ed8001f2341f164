// Text between a table's code page and UTF-8, through iconv.
#include "db/paradox/CodePage.h"

#include <cerrno>
#include <cstring>

QByteArray codePageName(int codePage) {
    return "CP" + QByteArray::number(codePage > 0 ? codePage : 1252);
}

Converter::Converter(const char* to, const char* from) {
    m_cd = iconv_open(to, from);
}

Converter::~Converter() {
    if (valid())
        iconv_close(m_cd);
}

bool Converter::convert(const char* in, size_t inLength, QByteArray& out, bool keepUnmapped) {
    // Every code page a table may name keeps ASCII as it is: most text needs no iconv.
    if (isAscii(in, qsizetype(inLength))) {
        out.resize(qsizetype(inLength));
        if (inLength > 0)
            std::memcpy(out.data(), in, inLength);
        return true;
    }
    out.resize(qsizetype(inLength * 4 + 8));
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLength > 0) {
        if (iconv(m_cd, &inPtr, &inLength, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            return false;
        if (!keepUnmapped)
            return false;
        // A byte the code page leaves undefined reads as the Latin-1 character of that
        // code rather than ending the run.
        const unsigned char byte = static_cast<unsigned char>(*inPtr);
        *outPtr++ = char(0xC0 | (byte >> 6));
        *outPtr++ = char(0x80 | (byte & 0x3F));
        outLeft -= 2;
        ++inPtr;
        --inLength;
    }
    out.resize(outPtr - out.data());
    return true;
}
