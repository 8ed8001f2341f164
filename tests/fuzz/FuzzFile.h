// An input of a fuzz target as a file the readers can open by name: a memory file, so that no
// run touches the disk and two runs never share one.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

class FuzzFile {
public:
    FuzzFile(const std::uint8_t* data, std::size_t size);
    ~FuzzFile();
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    // A name that opens the file ("/proc/self/fd/N"); empty when it could not be made.
    const QString& path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
