// Positioning at the end of a sequential file, to append records.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/termination.h"
#include "core/qd_output.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "core/fixed_field.h"

// Leaves an open sequential file positioned after its last record, so that the next write appends.
// A "header" file gets there with one read of its last bytes; "formatted" and "unformatted" files
// are read through twice. The kind is compared in lower case, and endok turns true only once the
// position is reached.
void endseq(int32_t unit, std::string_view ftype, bool& endok, std::string& errmes) {
  endok = false;
  const std::string kind = fixed_field::lower(ftype);
  auto read_failed = [&](int ios) {
    termination::stop(termination::routine{"ENDSEQ"}, errmes, termination::error_class::read, ios, unit);
  };
  if (kind == "header") {
    qdrew(unit, errmes);
    const int64_t size = unit_io::inquire(unit).size;
    if (size < 2) {
      endok = true;
      return;
    }
    // The closing length word of the last record: reading it leaves the file at its end.
    std::array<std::byte, 4> word{};
    // Positions count from 1, so size - 3 starts the last four bytes: with size 100, bytes 97 to
    // 100 are read.
    if (const int ios = unit_io::read_stream(unit, size - 3, word); ios > 0) {
      read_failed(ios);
      return;
    }
    endok = true;
    return;
  }
  if (kind != "formatted" && kind != "unformatted") {
    errmes = "E-UNEXPECTED FILE TYPE";
    termination::stop(termination::routine{"ENDSEQ"}, errmes, termination::error_class::user);
  }
  const bool formatted = kind == "formatted";
  std::string line;
  std::vector<std::byte> record;
  // Both passes must use the same reader, or the count would not fit the second pass.
  auto next = [&]() { return formatted ? unit_io::read_line(unit, line) : unit_io::read_record(unit, record); };
  unit_io::rewind(unit);
  int64_t count = 0;
  for (;;) {
    const int ios = next();
    if (ios == unit_io::iostat_end) break;
    if (ios != unit_io::iostat_ok) {
      read_failed(ios);
      return;
    }
    ++count;
  }
  // The first pass has run into the end condition. Reading exactly count records again stops just
  // short of it: three records take four reads, then three. An empty file is merely rewound.
  unit_io::rewind(unit);
  for (int64_t i = 0; i < count; ++i) {
    const int ios = next();
    if (ios == unit_io::iostat_end) {
      qd_output::qd_to_out('t', 0, "\\\\n Premature end-of-file on second pass");
      termination::stop(termination::routine{"ENDSEQ"}, errmes, termination::error_class::end_of_file,
                        std::nullopt, unit);
    }
    if (ios != unit_io::iostat_ok) {
      read_failed(ios);
      return;
    }
  }
  endok = true;
}
