// pxlib's header, and the parts of its internals the engine relies on, checked against the
// layout the engine assumes. Only Pxlib.cpp and the build's configure check (cmake/Pxlib.cmake)
// include it; they were verified with pxlib 0.6.8.
#pragma once

// pxlib's header declares its C functions without C linkage.
extern "C" {
#include <paradox.h>
}

#include <type_traits>

// The document's input and output functions: replaced so that pxlib reads and writes through
// the engine's page cache instead of stdio (PagedFile.h says why).
using PxReadFunction = size_t (*)(pxdoc_t*, pxstream_t*, size_t, void*);
using PxSeekFunction = int (*)(pxdoc_t*, pxstream_t*, long, int);
using PxTellFunction = long (*)(pxdoc_t*, pxstream_t*);
using PxWriteFunction = size_t (*)(pxdoc_t*, pxstream_t*, size_t, void*);
static_assert(std::is_same_v<decltype(pxdoc_t::read), PxReadFunction> &&
                  std::is_same_v<decltype(pxdoc_t::seek), PxSeekFunction> &&
                  std::is_same_v<decltype(pxdoc_t::tell), PxTellFunction> &&
                  std::is_same_v<decltype(pxdoc_t::write), PxWriteFunction>,
              "pxlib's document has no read, seek, tell and write functions of the assumed kind");
static_assert(std::is_same_v<decltype(pxdoc_t::px_stream), pxstream_t*> &&
                  std::is_same_v<decltype(pxstream_t::read), PxReadFunction> &&
                  std::is_same_v<decltype(pxstream_t::seek), PxSeekFunction> &&
                  std::is_same_v<decltype(pxstream_t::tell), PxTellFunction> &&
                  std::is_same_v<decltype(pxstream_t::write), PxWriteFunction>,
              "pxlib's stream has no read, seek, tell and write functions of the assumed kind");
// The error handler's data reaches the input and output functions, which pxlib hands only the
// document.
static_assert(std::is_same_v<decltype(pxdoc_t::errorhandler_user_data), void*>,
              "pxlib's document keeps no error handler data");
// The block list pxlib walks from the first block to find a record: shown one block at a time
// so that reading a whole table is linear (PxRecordReader).
static_assert(std::is_same_v<decltype(pxdoc_t::px_indexdata), void*> &&
                  std::is_same_v<decltype(pxdoc_t::px_indexdatalen), int>,
              "pxlib's document has no block list of the assumed kind");
static_assert(std::is_same_v<decltype(pxpindex_t::level), int> &&
                  std::is_same_v<decltype(pxpindex_t::numrecords), int>,
              "pxlib's block list entries have no level and record count");
// The table name pxlib writes into every header it writes (PxTableNameFiller), the header's
// size (kept in memory while records go in) and the file version that decides the name's place.
static_assert(std::is_same_v<decltype(pxhead_t::px_tablename), char*> &&
                  std::is_same_v<decltype(pxhead_t::px_headersize), int> &&
                  std::is_same_v<decltype(pxhead_t::px_fileversion), int>,
              "pxlib's header has no table name, header size and file version of the assumed kind");
// What the engine reads of a header.
static_assert(std::is_same_v<decltype(pxhead_t::px_doscodepage), int> &&
                  std::is_same_v<decltype(pxhead_t::px_numrecords), int> &&
                  std::is_same_v<decltype(pxhead_t::px_primarykeyfields), int> &&
                  std::is_same_v<decltype(pxhead_t::px_encryption), unsigned long> &&
                  std::is_same_v<decltype(pxhead_t::px_numfields), int> &&
                  std::is_same_v<decltype(pxhead_t::px_fields), pxfield_t*>,
              "pxlib's header has not the assumed fields");
static_assert(std::is_same_v<decltype(pxfield_t::px_fname), char*> &&
                  std::is_same_v<decltype(pxfield_t::px_ftype), char> &&
                  std::is_same_v<decltype(pxfield_t::px_flen), int> &&
                  std::is_same_v<decltype(pxfield_t::px_fdc), int>,
              "pxlib's field has not the assumed name, type, length and decimals");
// A BCD field's digits are pxlib's memory, given back through the document's free function.
static_assert(std::is_same_v<decltype(pxdoc_t::free), void (*)(pxdoc_t*, void*)>,
              "pxlib's document has no free function of the assumed kind");
