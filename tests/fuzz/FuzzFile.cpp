/*
 * Copies the fuzz input into a memory file, retrying short writes; m_path is set only after every
 * byte is written, so an empty path means failure.
 */
#include "FuzzFile.h"

#include <sys/mman.h>
#include <unistd.h>

FuzzFile::FuzzFile(const std::uint8_t* data, std::size_t size) {
    m_fd = ::memfd_create("orvek-fuzz", MFD_CLOEXEC);
    if (m_fd < 0)
        return;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size - done);
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

FuzzFile::~FuzzFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}
