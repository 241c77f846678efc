// The EXS action file: the actions that the extra statements of the Command file ask
// for, written once by the checking run and read back after the model's own statements
// of every pass.
//
// Format: sequential unformatted records (unit_io), each framed by its payload length
// as a 4-byte little-endian integer before and after it; the payload is always 10 bytes:
//   offset 0  4 bytes  four blanks (not read)
//   offset 4  2 bytes  action kind: "st" SET, "ss" SUBSET, "wr" WRITE, "ds" DISPLAY,
//                      "tr" TRANSFER, "rd" READ (read, never written), "dn" end of list
//   offset 6  4 bytes  statement-group number, 32-bit little-endian (0 for "dn")
// so one record takes 18 bytes on disk. The actions stand in the order in which they run;
// "dn" follows the last one and is written only when at least one action was written and
// the extra statements are free of errors. The file is a work file of the run: created new
// by the checking run and deleted when the run closes it.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace exs_file {

constexpr int32_t payload_bytes = 10;

// Writes one action record; a failed write stops the run (class write, with the I/O
// status and the unit).
// Stops on failure.
void write_action(int32_t exsun, std::string_view actp, int32_t igno, std::string& errmes);

// Reads the actions from the start of the file and hands each but the end record to
// `run_action` (kind, statement-group number), until "dn". An end of file before "dn", a
// read failure or a damaged record stops the run (class user); an unknown kind stops it
// with "E-Unexpected ThisACTP on extra (EXS) file: <kind>" (class program).
void read_actions(int32_t exsun, const std::function<void(std::string_view actp, int32_t igno)>& run_action,
                  std::string& errmes);

// Closes and deletes the file when it is open (exsop), as the run's end does.
void close_exs(int32_t exsun, bool& exsop, std::string& errmes);

}  // namespace exs_file
