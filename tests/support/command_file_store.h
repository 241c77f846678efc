// The Command file in memory for tests: lines put into the store's line array as the
// Command-file reading leaves them, then read and stored by the real reader in its two
// passes, as the main program runs it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "command_file/cmf_reader.h"
#include "command_file/qdcm.h"

namespace kopa_test {

// Puts the lines into the line array of the store.
inline void load_command_lines(const std::vector<std::string>& lines, std::string& errmes) {
  qdcm::qdalcmfl(static_cast<int32_t>(lines.size()), errmes);
  for (const auto& l : lines) {
    auto& slot = qdcm::state.cmflines[static_cast<size_t>(++qdcm::state.numcmflines)];
    slot = l;
    slot.resize(qdcm::cmf_line_length, ' ');
  }
}

// Both passes of the reader over the loaded lines: count, allocate, store.
inline void read_command_store(std::string& errmes) {
  qdcm::qdalcm('p', 1, 1, errmes);
  mzrcmf(true, errmes);
  qdcm::qdalcm('d', qdcm::state.ncm, qdcm::state.cmst[1], errmes);
  mzrcmf(false, errmes);
}

}  // namespace kopa_test
