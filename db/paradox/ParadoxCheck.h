// Checks a Paradox table file against itself before pxlib reads it: pxlib trusts its header and
// block chain, so a damaged file would make it read past its buffers or walk a loop for ever.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>

// Reads `size` bytes at `offset` of the file into `out`; false when the file has fewer.
using ParadoxReadAt = std::function<bool(long long offset, void* out, std::size_t size)>;

// What is wrong with the table file of `fileSize` bytes that readAt reads, in words for the
// user ("block 3 comes twice in the chain of blocks"); empty when its header and block chain
// agree with each other and with the file: the header's sizes and counts, every field's type
// and length, the record size as the sum of the field lengths, every block of the chain inside
// the file and met once, and the records the chain holds equal to the header's count.
QString paradoxFileDamage(long long fileSize, const ParadoxReadAt& readAt);

// The same for the open descriptor fd of `file`. Throws RuntimeError naming the file and what is
// wrong, saying that the table is damaged or not a Paradox table.
void checkParadoxFile(const QString& file, int fd);

// The message for a table that cannot be read for `reason`, in the words checkParadoxFile uses.
QString paradoxDamageMessage(const QString& file, const QString& reason);
