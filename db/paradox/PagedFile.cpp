// A table file seen through a few cached pages, which pxlib reads and writes instead of the file.
#include "db/paradox/PagedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Writes all of data at offset; 0, or the errno of the write that failed. A write that stops
// short is repeated for the rest, so that the error is the system's own reason (a full disk
// takes part of a write without a word) and never an errno left by some earlier call.
int writeAt(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        if (done == 0)
            return ENOSPC;
        data += done;
        size -= size_t(done);
        offset += done;
    }
    return 0;
}

} // namespace

PagedFile::PagedFile(int fd, off_t size) : m_fd(fd), m_size(size) {}

PagedFile::~PagedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    for (auto& [index, page] : m_pages)
        recycle(std::move(page.bytes));
}

FILE* PagedFile::stream() {
    static const cookie_io_functions_t functions = {
        [](void* c, char* buf, size_t size) -> ssize_t {
            return static_cast<PagedFile*>(c)->read(buf, size);
        },
        [](void* c, const char* buf, size_t size) -> ssize_t {
            return static_cast<PagedFile*>(c)->write(buf, size);
        },
        [](void* c, off64_t* offset, int whence) -> int {
            return static_cast<PagedFile*>(c)->seek(offset, whence);
        },
        [](void*) -> int { return 0; },
    };
    FILE* fp = fopencookie(this, "r+", functions);
    if (fp != nullptr) {
        // pxlib reads through stdio only while it opens a table: the header, then the head
        // of every block, each after a seek. Unbuffered, stdio would fetch those a byte at
        // a time; a large buffer would copy a whole buffer for each block's six bytes.
        std::setvbuf(fp, nullptr, _IOFBF, 256);
    }
    return fp;
}

bool PagedFile::holdHeader(off_t size) {
    QByteArray header(qsizetype(size), '\0');
    const off_t position = m_position;
    m_position = 0;
    const ssize_t got = read(header.data(), size_t(size));
    m_position = position;
    if (got < 0)
        return false;
    m_header = header;
    return true;
}

bool PagedFile::sync() {
    for (auto& [index, page] : m_pages)
        if (!flushPage(index, page))
            return false;
    const off_t held = std::min<off_t>(off_t(m_header.size()), m_size);
    if (held > 0) {
        if (const int error = writeAt(m_fd, m_header.constData(), size_t(held), 0)) {
            m_ioError = error;
            return false;
        }
    }
    if (held > 0 && m_pages.count(0) > 0)
        std::memcpy(m_pages[0].bytes.data(), m_header.constData(), size_t(held));
    if (m_ioError == 0 && ::fsync(m_fd) != 0)
        m_ioError = errno;
    return m_ioError == 0;
}

bool PagedFile::flushPage(off_t index, Page& page) {
    if (!page.dirty)
        return true;
    const off_t start = index * kPageSize;
    const off_t length = std::min<off_t>(kPageSize, m_size - start);
    if (length > 0) {
        if (const int error = writeAt(m_fd, page.bytes.constData(), size_t(length), start)) {
            m_ioError = error;
            return false;
        }
    }
    page.dirty = false;
    return true;
}

// Page buffers outlive their file for the next one: a table opened at every commit would
// otherwise allocate and clear every page it reads again.
std::vector<QByteArray>& PagedFile::sparePages() {
    thread_local std::vector<QByteArray> pages;
    return pages;
}

void PagedFile::recycle(QByteArray&& bytes) {
    std::vector<QByteArray>& spare = sparePages();
    if (bytes.size() == kPageSize && spare.size() < kMaxPages)
        spare.push_back(std::move(bytes));
}

PagedFile::Page* PagedFile::page(off_t index) {
    // pxlib works on the header and on one block at a time.
    if (m_lastPage != nullptr && m_lastIndex == index)
        return m_lastPage;
    m_lastPage = lookUp(index);
    m_lastIndex = index;
    return m_lastPage;
}

PagedFile::Page* PagedFile::lookUp(off_t index) {
    const auto found = m_pages.find(index);
    if (found != m_pages.end()) {
        found->second.used = ++m_clock;
        return &found->second;
    }
    if (m_pages.size() >= kMaxPages) {
        auto oldest = m_pages.begin();
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it->second.used < oldest->second.used)
                oldest = it;
        if (!flushPage(oldest->first, oldest->second))
            return nullptr;
        recycle(std::move(oldest->second.bytes));
        m_pages.erase(oldest);
    }
    Page fresh;
    std::vector<QByteArray>& spare = sparePages();
    if (spare.empty()) {
        fresh.bytes = QByteArray(qsizetype(kPageSize), Qt::Uninitialized);
    } else {
        fresh.bytes = std::move(spare.back());
        spare.pop_back();
    }
    const ssize_t got = ::pread(m_fd, fresh.bytes.data(), size_t(kPageSize), index * kPageSize);
    if (got < 0) {
        m_ioError = errno;
        recycle(std::move(fresh.bytes));
        return nullptr;
    }
    // Beyond the end of the file a page reads as zeros.
    std::memset(fresh.bytes.data() + got, 0, size_t(kPageSize - got));
    fresh.used = ++m_clock;
    return &m_pages.emplace(index, std::move(fresh)).first->second;
}

ssize_t PagedFile::read(char* buf, size_t size) {
    size_t done = 0;
    if (m_position < off_t(m_header.size())) {
        const size_t n = size_t(std::min<off_t>(
            {off_t(m_header.size()) - m_position, off_t(size), m_size - m_position}));
        std::memcpy(buf, m_header.constData() + m_position, n);
        done = n;
        m_position += off_t(n);
    }
    while (done < size && m_position < m_size) {
        Page* p = page(m_position / kPageSize);
        if (p == nullptr)
            return -1;
        const off_t inPage = m_position % kPageSize;
        const size_t n =
            size_t(std::min<off_t>({kPageSize - inPage, off_t(size - done), m_size - m_position}));
        std::memcpy(buf + done, p->bytes.constData() + inPage, n);
        done += n;
        m_position += off_t(n);
    }
    return ssize_t(done);
}

ssize_t PagedFile::write(const char* buf, size_t size) {
    // pxlib fills every new block with zeros a byte at a time.
    if (size == 1 && m_lastPage != nullptr && m_position / kPageSize == m_lastIndex &&
        m_position >= off_t(m_header.size())) {
        m_lastPage->bytes.data()[m_position % kPageSize] = *buf;
        m_lastPage->dirty = true;
        ++m_position;
        m_size = std::max(m_size, m_position);
        return 1;
    }
    size_t done = 0;
    if (m_position < off_t(m_header.size())) {
        const size_t n = size_t(std::min<off_t>(off_t(m_header.size()) - m_position, off_t(size)));
        std::memcpy(m_header.data() + m_position, buf, n);
        done = n;
        m_position += off_t(n);
        m_size = std::max(m_size, m_position);
    }
    while (done < size) {
        Page* p = page(m_position / kPageSize);
        if (p == nullptr)
            return done > 0 ? ssize_t(done) : -1;
        const off_t inPage = m_position % kPageSize;
        const size_t n = size_t(std::min<off_t>(kPageSize - inPage, off_t(size - done)));
        std::memcpy(p->bytes.data() + inPage, buf + done, n);
        p->dirty = true;
        done += n;
        m_position += off_t(n);
        m_size = std::max(m_size, m_position);
    }
    return ssize_t(done);
}

int PagedFile::seek(off64_t* offset, int whence) {
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m_position : m_size;
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    m_position = base + *offset;
    *offset = m_position;
    return 0;
}
