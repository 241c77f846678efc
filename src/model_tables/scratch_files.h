// Coefficient scratch files of low-memory data jobs: one header-array file per
// coefficient, in a folder of its own for the run, removed when the run ends.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/table_columns.h"

// No columns of its own: a coefficient's scratch file is found from its name.
struct scratch_files {};

// Writes ("w") or reads back ("r") the current values of coefficient thiscsno.
// Returns its status in errmes.
void mzrwcsscr(std::string_view action, int32_t thiscsno, std::string& errmes);

namespace coefficient_scratch {
// Creates the run's scratch folder, a new folder under the temporary folder (TEMP, else
// the current folder), records it in mzbas1::mzbas1_vars.progscratchdir and registers it for
// removal at the end of the run.
void make_scratch_folder(std::string& errmes);
// Removes the registered scratch folder with everything in it (also done when the
// process ends after any stop). Nothing happens when none is registered.
void remove_scratch_folder();
// The folder registered now (empty when none).
std::string registered_scratch_folder();
// The file name of a coefficient's scratch file: its trimmed name and ".har". A name
// that could leave the folder (a path separator, "..", a control character, nothing)
// stops the run.
std::string scratch_file_name(int32_t thiscsno, std::string& errmes);
}  // namespace coefficient_scratch
