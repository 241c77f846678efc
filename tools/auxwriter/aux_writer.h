// Writes a model's two auxiliary files, as the model compiler would: the statement file
// (framed binary records through the record layer) and the table file (a header-array
// file through the header-array writers). Both can be written in a test's own folder.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

#include "auxwriter/aux_model.h"

namespace auxwriter {

// The statement file: version, counts, interpreter limits, flags, Information-file name and
// date in their marked groups, then the marker "BCBC" and one statement record per
// statement. Throws std::runtime_error when the file cannot be written.
void write_statement_file(const model& m, const std::filesystem::path& axs);
// The table file: every header the model program reads, in the order it reads them.
void write_table_file(const model& m, const std::filesystem::path& axt);
// A new header-array file at `path` (replacing an old one), open on a free unit with the
// per-header echo off while write_headers writes into it; closed afterwards, also when
// write_headers throws.
void write_har_file(const std::filesystem::path& path, const std::function<void(int32_t unit)>& write_headers);
// A unit no file is open on, above the range the program's unit table hands out.
int32_t free_unit();
// Both files, named root + ".axs" and root + ".axt".
void write_aux_files(const model& m, const std::filesystem::path& root);

}  // namespace auxwriter
