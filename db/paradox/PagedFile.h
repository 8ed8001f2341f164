// A table file seen through a few cached pages, which pxlib reads and writes instead of the file.
#pragma once

#include <QByteArray>
#include <cstdio>
#include <map>
#include <sys/types.h>
#include <vector>

// pxlib seeks and reads the whole header again for every record it writes; through plain stdio
// that is some hundred system calls a record. Here those land in memory, and memory stays
// bounded by the page count, not the table's size. The file's descriptor is the object's, closed
// with it.
class PagedFile {
public:
    PagedFile(int fd, off_t size);
    ~PagedFile();
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    // A stdio stream over this file, for pxlib to open the table through; the stream does not
    // own the file. Null when stdio cannot make one.
    FILE* stream();

    // From here on the first `size` bytes, the table's header, are kept in memory: pxlib
    // writes the whole header again after every record it adds, some hundred small writes
    // each time, and only the last of them matters. sync() writes it. False on a read error.
    bool holdHeader(off_t size);

    // Writes the changed pages and the header and flushes the file to disk. False on an error,
    // which ioError() then gives.
    bool sync();
    // The errno of the first read or write of the file that failed; 0 while none did.
    int ioError() const { return m_ioError; }
    int fd() const { return m_fd; }

    off_t position() const { return m_position; }
    void setPosition(off_t position) { m_position = position; }

    // The three of a stdio stream, at position(): bytes read or written (a read stops at the
    // end of the file), or -1 with ioError() set; seek takes SEEK_SET, SEEK_CUR or SEEK_END and
    // gives -1 with errno EINVAL before the start.
    ssize_t read(char* buf, size_t size);
    ssize_t write(const char* buf, size_t size);
    int seek(off64_t* offset, int whence);

private:
    static constexpr off_t kPageSize = 64 * 1024;
    static constexpr size_t kMaxPages = 32;
    struct Page {
        QByteArray bytes;
        bool dirty = false;
        unsigned long long used = 0;
    };

    bool flushPage(off_t index, Page& page);
    static std::vector<QByteArray>& sparePages();
    static void recycle(QByteArray&& bytes);
    Page* page(off_t index);
    Page* lookUp(off_t index);

    int m_fd;
    off_t m_size;
    off_t m_position = 0;
    int m_ioError = 0;
    unsigned long long m_clock = 0;
    std::map<off_t, Page> m_pages;
    QByteArray m_header;
    off_t m_lastIndex = -1;
    Page* m_lastPage = nullptr;
};
