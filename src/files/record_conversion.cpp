// The format-L length segments read and written, the check of an unformatted file's format and its
// conversion into a temporary copy in this build's format (no partial copy left behind).
#include "files/record_conversion.h"

#include <array>
#include <filesystem>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/build_identity.h"
#include "files/file_open.h"
#include "files/temp_names.h"
#include "files/units.h"

namespace {

constexpr unsigned char format_l_mark = 253;
const char* const empty_reason = "This is an emtpy file";
const char* const not_l_reason = "This file is not in record format L";
const char* const not_f_reason = "This file is not in record format F";

enum class seg_result { ok, eof, truncated, failed };

// Reads one leading format-L segment at `pos`, checked against the file size.
seg_result read_segment(int32_t unit, int64_t& pos, int32_t& rlen, int32_t& rl_size, int& ios) {
  const int64_t size = unit_io::inquire(unit).size;
  std::array<std::byte, 4> b{};
  ios = unit_io::read_stream(unit, pos, std::span(b).first(1));
  if (ios == unit_io::iostat_end) return seg_result::eof;
  if (ios != unit_io::iostat_ok) return seg_result::failed;
  const int n = std::to_integer<int>(b[0]) & 3;
  if (pos + n > size) return seg_result::truncated;
  if (n > 0) {
    ios = unit_io::read_stream(unit, pos + 1, std::span(b).subspan(1, static_cast<std::size_t>(n)));
    if (ios != unit_io::iostat_ok) return seg_result::failed;
  }
  uint32_t value = std::to_integer<uint32_t>(b[0]) & ~3u;
  for (int i = 1; i <= n; ++i) value += std::to_integer<uint32_t>(b[i]) << (8 * i);
  rlen = static_cast<int32_t>(value / 4);
  rl_size = n;
  pos += 1 + n;
  return seg_result::ok;
}

// The n + 1 bytes of the format-L segment of value v (low 30 bits), count byte first.
int segment_bytes(uint32_t v, std::array<std::byte, 4>& b) {
  v &= 0x3FFFFFFFu;
  const int n = v <= 63 ? 0 : v < 16384 ? 1 : v < 4194304 ? 2 : 3;
  b[0] = static_cast<std::byte>(((v & 63u) << 2) | static_cast<uint32_t>(n));
  b[1] = static_cast<std::byte>((v >> 6) & 255u);
  b[2] = static_cast<std::byte>((v >> 14) & 255u);
  b[3] = static_cast<std::byte>((v >> 22) & 255u);
  return n;
}

std::array<std::byte, 4> le32(int32_t v) {
  std::array<std::byte, 4> b{};
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::byte>(static_cast<uint32_t>(v) >> (8 * i));
  return b;
}

int32_t from_le32(const std::array<std::byte, 4>& b) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::to_integer<uint32_t>(b[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// A failed read inside a record: the file layer cannot go on.
[[noreturn]] void read_stop(int ios, int32_t unit, std::string& errmes) {
  errmes = "E-Error reading record of unformatted file";
  termination::stop(termination::routine{"QDTCLF"}, errmes, termination::error_class::end_of_file, ios, unit);
}

[[noreturn]] void write_stop(const char* routine, int ios, int32_t unit, std::string& errmes) {
  errmes = "E-Error writing converted file";
  termination::stop(termination::routine{routine}, errmes, termination::error_class::write, ios, unit);
}

// Writes bytes at the copy's position and advances it; a failure stops the run.
void put(int32_t unit, int64_t& pos, std::span<const std::byte> data, std::string& errmes) {
  const int ios = unit_io::write_stream(unit, pos, data);
  if (ios != unit_io::iostat_ok) write_stop("QDTCLF", ios, unit, errmes);
  pos += static_cast<int64_t>(data.size());
}

// The result field of a converted name: a non-empty field is fixed-length and must hold
// the name; an empty one takes it whole.
bool fits_field(const char* routine, std::string_view name, const std::string& convnm, std::string& errmes) {
  if (!convnm.empty() && convnm.size() < name.size()) {
    errmes = "E-CONVNM not long enough";
    termination::stop(termination::routine{routine}, errmes, termination::error_class::program);
  }
  return true;
}

}  // namespace

void wr_lse(int32_t wrun, std::string_view action, int32_t rlen, int64_t& pos, int32_t& nextra,
            std::string& errmes) {
  const std::string act(fixed_field::rtrim(action));
  if (act != "s" && act != "e") {
    errmes = "E-Unexpected ACTION";
    termination::stop(termination::routine{"WR_LSE"}, errmes, termination::error_class::program);
  }
  std::array<std::byte, 4> b{};
  const int n = segment_bytes(static_cast<uint32_t>(rlen), b);
  nextra = n;
  std::array<std::byte, 4> out{};
  for (int i = 0; i <= n; ++i) out[i] = act == "s" ? b[i] : b[n - i];
  const auto bytes = std::span<const std::byte>(out).first(static_cast<std::size_t>(n + 1));
  const int ios = unit_io::write_stream(wrun, pos, bytes);
  if (ios != unit_io::iostat_ok) write_stop("WR_LSE", ios, wrun, errmes);
  pos += n + 1;
}

void get_rl(int32_t rdun, bool /*silent*/, int64_t& pos, int32_t& rlen, int32_t& rl_size, bool& eof,
            std::string& errmes) {
  eof = false;
  int ios = 0;
  switch (read_segment(rdun, pos, rlen, rl_size, ios)) {
    case seg_result::ok: return;
    case seg_result::eof:
      eof = true;
      rlen = rl_size = -1;
      return;
    case seg_result::truncated:
      errmes = "E-End of file inside a record length";
      termination::stop(termination::routine{"QDTCLF"}, errmes, termination::error_class::end_of_file,
                        unit_io::iostat_end, rdun);
    case seg_result::failed:
      errmes = "E-Error reading record length";
      termination::stop(termination::routine{"get_rl"}, errmes, termination::error_class::read, ios, rdun);
  }
}

namespace {

// The options of an unformatted stream file.
unit_io::open_options stream_file(std::string status, std::string action = "readwrite") {
  unit_io::open_options o;
  o.status = std::move(status);
  o.form = "unformatted";
  o.access = "stream";
  o.action = std::move(action);
  return o;
}

// One check (and copy) of an unformatted file: its settings, the units, the positions
// reached and the outcome. Each step says whether the check goes on.
struct record_check {
  bool read_l, quick, writing, write_l, silent;
  std::string rdname, wrname;
  int32_t rdun, wrun;
  bool& result;
  std::string& reason;
  std::string& errmes;
  bool rd_open = false;
  bool wr_open = false;
  int64_t size = 0;
  int64_t pos = 1;   // next byte to read
  int64_t wpos = 1;  // next byte of the copy
  const char* not_this = nullptr;

  // Opens the file and the copy; a file that does not open is simply not converted.
  bool open_files() {
    std::string iomsg;
    if (unit_io::open(rdun, rdname, stream_file("old", "read"), iomsg) != unit_io::iostat_ok) {
      if (!silent) qd_output::qd_to_out('t', 0, "Unable to open old file \\\\b", rdname);
      return false;
    }
    rd_open = true;
    termination_types::add_file_handle(rdun, "", "keep", rdname);
    size = unit_io::inquire(rdun).size;
    if (!writing) return true;
    if (unit_io::open(wrun, wrname, stream_file("old"), iomsg) == unit_io::iostat_ok &&
        unit_io::close(wrun, true) != unit_io::iostat_ok) {
      if (!silent) qd_output::qd_to_out('t', 0, "Unable to delete existing version of file \\\\b", wrname);
      return false;
    }
    if (unit_io::open(wrun, wrname, stream_file("new"), iomsg) != unit_io::iostat_ok) {
      if (!silent) qd_output::qd_to_out('t', 0, "Unable to open new file \\\\b", wrname);
      return false;
    }
    wr_open = true;
    // An incomplete copy must not survive an error stop.
    termination_types::add_file_handle(wrun, "", "delete", wrname);
    if (write_l) {
      const std::array<std::byte, 1> mark{std::byte{format_l_mark}};
      put(wrun, wpos, mark, errmes);
    }
    return true;
  }

  // The first byte: an empty file is in neither format; format L begins with its mark.
  bool first_byte() {
    std::array<std::byte, 1> first{};
    const int ios = unit_io::read_stream(rdun, 1, first);
    if (ios == unit_io::iostat_end) {
      reason = empty_reason;
      return false;
    }
    if (ios != unit_io::iostat_ok) return false;
    if (read_l) {
      if (first[0] != std::byte{format_l_mark}) {
        reason = not_l_reason;
        return false;
      }
      pos = 2;
    } else if (unit_io::rewind(rdun) != unit_io::iostat_ok) {
      qd_output::qd_to_out('t', 0, "\\\\n Error rewinding unit ", std::to_string(rdun), ". IOSTAT=",
                           std::to_string(ios));
      errmes = "E-Rewind error";
      termination::stop(termination::routine{"QDTCLF"}, errmes, termination::error_class::read, ios, rdun);
    }
    not_this = read_l ? not_l_reason : not_f_reason;
    return true;
  }

  // The leading length of the next record, checked against what the file still holds
  // (at the end of the file the check has succeeded).
  bool leading_length(int64_t& length, int32_t& rl_size, int64_t& trail_bytes) {
    int ios = 0;
    if (read_l) {
      int32_t rlen = 0;
      switch (read_segment(rdun, pos, rlen, rl_size, ios)) {
        case seg_result::ok: break;
        case seg_result::eof:
          result = true;
          return false;
        case seg_result::truncated:
          reason = not_this;
          return false;
        case seg_result::failed:
          read_stop(ios, rdun, errmes);
      }
      length = rlen;
      const int64_t v = rl_size + length;
      trail_bytes = v <= 62 ? 1 : v <= 16382 ? 2 : v <= 4194302 ? 3 : 4;
    } else {
      if (pos > size) {
        result = true;
        return false;
      }
      if (size - pos + 1 < 4) {  // a few bytes left over: no length word
        reason = not_this;
        return false;
      }
      std::array<std::byte, 4> w{};
      ios = unit_io::read_stream(rdun, pos, w);
      if (ios != unit_io::iostat_ok) read_stop(ios, rdun, errmes);
      pos += 4;
      length = from_le32(w);
    }
    const bool fits = length >= 0 && length + trail_bytes <= size - pos + 1;
    if (quick) {
      result = length == 4 && fits;
      reason = not_this;
      return false;
    }
    if (!fits) {
      reason = not_this;
      return false;
    }
    return true;
  }

  // The record's bytes, copied after the copy's leading length.
  bool record_bytes(int64_t length, int32_t& nlead) {
    if (writing) {
      if (write_l) {
        wr_lse(wrun, "s", static_cast<int32_t>(length), wpos, nlead, errmes);
      } else {
        put(wrun, wpos, le32(static_cast<int32_t>(length)), errmes);
      }
    }
    std::vector<std::byte> record;
    try {
      record.assign(static_cast<std::size_t>(length), std::byte{0});
    } catch (const std::bad_alloc&) {
      errmes = "E-Cannot allocate record buffer";
      termination::stop(termination::routine{"QDTCLF"}, errmes, termination::error_class::allocation);
    }
    const int ios = unit_io::read_stream(rdun, pos, record);
    if (ios != unit_io::iostat_ok) read_stop(ios, rdun, errmes);
    pos += length;
    if (writing) put(wrun, wpos, record, errmes);
    return true;
  }

  // The trailing length must repeat the leading one; the copy gets its own.
  bool trailing_length(int64_t length, int32_t rl_size, int64_t trail_bytes, int32_t nlead) {
    int64_t trailing = 0;
    std::array<std::byte, 4> t{};
    const auto tb = std::span(t).first(static_cast<std::size_t>(trail_bytes));
    const int ios = unit_io::read_stream(rdun, pos, tb);
    if (ios != unit_io::iostat_ok) read_stop(ios, rdun, errmes);
    pos += trail_bytes;
    if (read_l) {
      const uint32_t last = std::to_integer<uint32_t>(tb[trail_bytes - 1]);
      if (static_cast<int64_t>(last & 3u) != trail_bytes - 1) {
        reason = not_this;
        return false;
      }
      uint32_t value = last & ~3u;
      for (int64_t i = 1; i < trail_bytes; ++i)
        value += std::to_integer<uint32_t>(tb[trail_bytes - 1 - i]) << (8 * i);
      trailing = static_cast<int64_t>(value / 4) - rl_size - 1;
    } else {
      trailing = from_le32(t);
    }
    if (trailing != length) {
      reason = not_this;
      return false;
    }
    if (writing) {
      if (write_l) {
        int32_t ntrail = 0;
        wr_lse(wrun, "e", static_cast<int32_t>(length + 1 + nlead), wpos, ntrail, errmes);
      } else {
        put(wrun, wpos, le32(static_cast<int32_t>(length)), errmes);
      }
    }
    return true;
  }

  // Everything up to the settling of the files; returns normally in every outcome.
  void run() {
    if (!open_files() || !first_byte()) return;
    for (;;) {
      int64_t length = 0;
      int32_t rl_size = 0;
      int64_t trail_bytes = 4;
      int32_t nlead = 0;
      if (!leading_length(length, rl_size, trail_bytes) || !record_bytes(length, nlead) ||
          !trailing_length(length, rl_size, trail_bytes, nlead))
        return;
    }
  }
};

}  // namespace

void qdtclf(std::string_view rdfltp, std::string_view rdflnm, std::string_view wrfltp,
            std::string_view wrflnm, bool silent, bool& doneok, bool& result, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDTCLF");
  doneok = false;
  result = false;
  std::string reason;
  const std::string rdtype(rdfltp);
  const std::string wrtype(fixed_field::rtrim(wrfltp));
  if (rdtype != "lah" && rdtype != "laq" && rdtype != "fuj" && rdtype != "fuq") {
    errmes = "E-Unexpected RDFLTP";
    termination::stop(termination::routine{"QDTCLF"}, errmes, termination::error_class::program);
  }
  if (!wrtype.empty() && wrtype != "lah" && wrtype != "fuj") {
    errmes = "E-Unexpected WRFLTP";
    termination::stop(termination::routine{"QDTCLF"}, errmes, termination::error_class::program);
  }
  const bool read_l = rdtype == "lah" || rdtype == "laq";
  const bool quick = rdtype == "laq" || rdtype == "fuq";
  const bool writing = !wrtype.empty();
  const bool write_l = wrtype == "lah";
  const std::string rdname(fixed_field::rtrim(rdflnm));
  const std::string wrname(fixed_field::rtrim(wrflnm));

  int32_t rdun = 0;
  int32_t wrun = 0;
  qdunit("new", rdun, errmes);
  qdunit("new", wrun, errmes);
  record_check check{read_l, quick, writing, write_l, silent, rdname, wrname, rdun, wrun, result, reason, errmes};
  check.run();
  const bool rd_open = check.rd_open;
  const bool wr_open = check.wr_open;

  doneok = true;
  if (!result && !silent && !reason.empty()) qd_output::qd_to_out('t', 0, "\\\\n ", reason, ".\\\\n");

  // Settle the files: the copy is kept only when it is complete.
  if (rd_open) {
    unit_io::close(rdun, false);
    termination_types::delete_file_handle(rdun);
  }
  if (wr_open) {
    // A copy whose last bytes never reached the file is a failed write, and no copy.
    if (const int ios = unit_io::close(wrun, !result); result && ios != unit_io::iostat_ok) {
      result = false;
      doneok = false;
      std::error_code ec;
      std::filesystem::remove(wrname, ec);
      termination_types::delete_file_handle(wrun);
      termination::write_failed(termination::routine{"QDTCLF"}, wrun, ios);
    }
    termination_types::delete_file_handle(wrun);
  } else if (writing && !result) {
    // Nothing of a failed copy stays behind (an empty reservation of the name included).
    std::string iomsg;
    if (unit_io::open(wrun, wrname, stream_file("old"), iomsg) == unit_io::iostat_ok) unit_io::close(wrun, true);
  }
  std::string st;
  qdunit("end", rdun, st);
  qdunit("end", wrun, st);
}

void qdlahtbf(std::string_view filnam, int32_t& omess, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDLAHTBF");
  bool testlf = false;
  qdtlf(testlf, errmes);
  if (!testlf) return;
  bool doneok = false;
  bool result = false;
  qdtclf("laq", filnam, " ", " ", true, doneok, result, errmes);
  if (doneok && result) omess = 22;
}

void qdcvbf(std::string_view filnam, bool& isconv, std::string& convnm, std::string& errmes) {
  isconv = false;
  const std::string_view name = fixed_field::rtrim(filnam);
  if (!fits_field("QDCVBF", name, convnm, errmes)) return;
  const bool whole = convnm.empty();
  fixed_field::put_result(convnm, name);
  bool convlf = false;
  bool echcon = false;
  qdclf(convlf, echcon, errmes);
  if (!convlf) return;
  if (whole) convnm.clear();  // an empty field takes the copy's name whole
  qdlahcvb(filnam, echcon, isconv, convnm, errmes);
}

void qdlahcvb(std::string_view filnam, bool echcon, bool& isconv, std::string& convnm, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDLAHCVB");
  isconv = false;
  const std::string_view name = fixed_field::rtrim(filnam);
  if (!fits_field("QDLAHCVB", name, convnm, errmes)) return;
  const bool whole = convnm.empty();
  fixed_field::put_result(convnm, name);
  std::string cmpile(6, ' ');
  qdccmp(cmpile, errmes);
  const std::string code(fixed_field::rtrim(cmpile));
  const char* test_type = nullptr;
  const char* read_type = nullptr;
  const char* write_type = nullptr;
  const char* from_format = nullptr;
  const char* to_format = nullptr;
  if (code == "LF90") {
    test_type = "fuq", read_type = "fuj", write_type = "lah", from_format = "F", to_format = "L";
  } else if (code == "LF95" || code == "IF32" || code == "IF64" || code == "GF32" || code == "GF64" ||
             code == "GFUnix" || code == "IF64IT") {
    test_type = "laq", read_type = "lah", write_type = "fuj", from_format = "L", to_format = "F";
  } else {
    errmes = "E-Unexpected CMPILE";
    termination::stop(termination::routine{"QDLAHCVB"}, errmes, termination::error_class::program);
  }
  bool doneok = false;
  bool result = false;
  qdtclf(test_type, filnam, " ", " ", true, doneok, result, errmes);
  if (!doneok || !result) return;  // not in the other format: opened unchanged

  // Up to 30 tries, each into a fresh temporary name; a failed try leaves no copy.
  constexpr int32_t most_tries = 30;
  std::string tmp;
  int32_t thistry = 1;
  for (; thistry <= most_tries; ++thistry) {
    std::string tmpnam;
    qdlahtmn(".tmg", tmpnam, errmes);
    tmp = fixed_field::rtrim(tmpnam);
    if (!whole) fits_field("QDLAHCVB", tmp, convnm, errmes);
    qdtclf(read_type, filnam, write_type, tmp, true, doneok, result, errmes);
    if (doneok && result) break;
  }
  if (thistry > most_tries) {
    // A whole file of this build's own format whose first record only looks like the start
    // of the other format is opened as it is.
    qdtclf(write_type, filnam, " ", " ", true, doneok, result, errmes);
    if (doneok && result) return;
    // A file in the other format whose records cannot be converted is a damaged file.
    qd_output::qd_to_out('t', 0, "ThisTry=", std::to_string(thistry));
    errmes = "E-Could not do file conversion";
    termination::stop(termination::routine{"QDLAHCVB"}, errmes, termination::error_class::user);
  }

  isconv = true;
  if (whole)
    convnm = tmp;
  else
    fixed_field::put_result(convnm, tmp);
  if (echcon) {
    qd_output::qd_to_out('t', 0, "[Converted the file in record format ", from_format, " \\\\b\"", name,
                         "\" to the file in record format ", to_format, " \\\\b\"", tmp, "\".]");
  }
}
