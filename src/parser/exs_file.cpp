// The EXS action records written and read back as 10-byte payloads with little-endian group
// numbers, and the closing of the file.
#include "parser/exs_file.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/error_handlers.h"
#include "core/qd_callinfo.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"

namespace exs_file {

namespace {

// Stores each action as a fixed 10-byte record and replays the list by rewinding the file and
// handing every record to a callback until the end marker. The writer and reader share the byte
// layout through put_int32 and get_int32, so a change to one offset must be made in both. The end
// marker is absent from this list because the reader tests for it first.
constexpr std::array<std::string_view, 6> action_kinds = {"st", "ss", "tr", "rd", "wr", "ds"};

// The lowest byte goes first, whatever the machine's own byte order: 300 is stored as 44, 1, 0, 0
// and read back as 44 + 1 * 256. Going through uint32_t keeps the shifts well defined for negative
// values.
void put_int32(std::byte* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}
int32_t get_int32(const std::byte* p) {
  uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= static_cast<uint32_t>(p[k]) << (8 * k);
  return static_cast<int32_t>(u);
}

}  // namespace

void write_action(int32_t exsun, std::string_view actp, int32_t igno, std::string& errmes) {
  std::array<std::byte, payload_bytes> rec{};
  for (int k = 0; k < 4; ++k) rec[static_cast<size_t>(k)] = std::byte{' '};
  // A kind shorter than two characters is filled with blanks and a longer one is cut, so the group
  // number stays at offset 6.
  for (size_t k = 0; k < 2; ++k) rec[4 + k] = std::byte{static_cast<unsigned char>(k < actp.size() ? actp[k] : ' ')};
  put_int32(&rec[6], igno);
  const int ios = unit_io::write_record(exsun, rec);
  if (ios != unit_io::iostat_ok) {
    errmes = "E-Write error on EXS file";
    termination::stop(termination::routine{"MZPEAC"}, errmes, termination::error_class::write, ios, exsun);
  }
}

void read_actions(int32_t exsun, const std::function<void(std::string_view, int32_t)>& run_action,
                  std::string& errmes) {
  // Rewinding on entry lets the same list be replayed in every pass.
  qdrew(exsun, errmes);
  std::vector<std::byte> rec;
  for (;;) {
    const int ios = unit_io::read_record(exsun, rec);
    if (ios == unit_io::iostat_end) {
      qdeofe(exsun, errmes);
      termination::stop(termination::routine{"MZPROG"}, errmes, termination::error_class::user);
    }
    // The length is tested before any byte is used; a record that reads without error but has the
    // wrong size is reported as a short record.
    if (ios != unit_io::iostat_ok || rec.size() != payload_bytes) {
      qdrerr(exsun, ios != unit_io::iostat_ok ? ios : unit_io::iostat_short_record, errmes);
      termination::stop(termination::routine{"MZPROG"}, errmes, termination::error_class::user);
    }
    const std::string actp{static_cast<char>(rec[4]), static_cast<char>(rec[5])};
    const int32_t igno = get_int32(&rec[6]);
    if (actp == "dn") return;
    if (std::find(action_kinds.begin(), action_kinds.end(), actp) == action_kinds.end()) {
      errmes = "E-Unexpected ThisACTP on extra (EXS) file: " + actp;
      errmes.resize(std::max<size_t>(errmes.size(), 70), ' ');
      termination::stop(termination::routine{"MZPROG"}, errmes, termination::error_class::program);
    }
    run_action(actp, igno);
  }
}

void close_exs(int32_t exsun, bool& exsop, std::string& errmes) {
  // Clearing exsop below makes a second call do nothing.
  if (!exsop) return;
  clseq(exsun, "delete", errmes);
  exsop = false;
}

}  // namespace exs_file
