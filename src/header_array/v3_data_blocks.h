// The data blocks of version-3 subheaders: the records that hold one subheader's array,
// full or sparse, read into and written from memory arrays. Every reader and writer
// follows the walk it is given and hands it back restarted; every record read is checked
// (read_write_error_handler), and lengths and counts read from the file are checked
// against what the record holds before they are used.
// Numeric blocks are templates over the element kind on file and in memory (the pairs
// instantiated are the ones below); character blocks are type c on file.
#pragma once
#include <cstdint>
#include <span>

#include "core/m_str.h"
#include "header_array/data_container_types.h"
#include "header_array/indexing_types.h"

namespace v3_data_blocks {

// Element kinds, by the letters files and messages use for them.
enum class kind : char { int4 = 'i', real4 = 'r', real8 = 'd', logical = 'l', int8 = 'q' };

template <kind K>
struct element;
template <>
struct element<kind::int4> { using type = int32_t; };
template <>
struct element<kind::real4> { using type = float; };
template <>
struct element<kind::real8> { using type = double; };
template <>
struct element<kind::logical> { using type = logical4; };
template <>
struct element<kind::int8> { using type = int64_t; };
template <kind K>
using element_t = typename element<K>::type;

// Reads the block at the unit's current position, elements of kind File on file, into
// an array of kind Mem. Pairs: i, r, d into each other; l into l; q into q.
template <kind File, kind Mem>
void read_block(int32_t unitnr, std::span<element_t<Mem>> array, indexing_types::indexer* index, bool issparse);

// Writes an array of kind Mem as a block of kind File at the unit's current position,
// full or sparse (nnon_zero elements not zero). Pairs as for reading. A sparse block takes
// its entries from `gathered` when given (nnon_zero is then their number) instead of a
// walk of the array.
template <kind Mem, kind File>
void write_block(int32_t unitnr, std::span<const element_t<Mem>> array, indexing_types::indexer* index,
                 int64_t nnon_zero, bool issparse,
                 const data_container_types::nonzero_entries<element_t<Mem>>* gathered = nullptr);

// Character blocks into fixed-length characters (the walk's first dimension runs over the
// characters of one string; max_len is the string length on file) and into string values.
void read_char_block(int32_t unitnr, std::span<char> array, indexing_types::indexer* index, bool issparse,
                     int32_t max_len);
void read_string_block(int32_t unitnr, std::span<m_str::str> array, indexing_types::indexer* index,
                       bool issparse, int32_t max_len);
// Character blocks from fixed-length characters and from string values (max_len the
// declared string length).
void write_char_block(int32_t unitnr, std::span<const char> array, indexing_types::indexer* index,
                      int64_t nnon_zero, bool issparse);
void write_string_block(int32_t unitnr, std::span<const m_str::str> array, indexing_types::indexer* index,
                        int64_t nnon_zero, bool issparse, int32_t max_len);

}  // namespace v3_data_blocks
