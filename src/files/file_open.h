// Opening files on units of the unit table.
//
// Status words: "old" (existing file, read only), "new" (create, replacing any existing
// file), "wro" (existing file, read and write), "nwk" (as "new", never echoed); matched
// without regard to case, exactly three characters. A failed open leaves the I/O
// layer's message in qdbas1_variables.iomsgstring and the reason in `oseq`.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

// Reason of the last failure of opseq; every call clears it first.
struct oseq_t {
  int32_t omess = 0;          // 0 none known, 1 not opened/connected/rewound/closed,
                              // 3 new file not writable or deletable, 4 no such file,
                              // 5 a new file's name is open on another unit of this run,
                              // 22 older unformatted record format
  int32_t openiostat = 0;     // I/O status of the failing operation
  bool openiostatset = false; // openiostat holds a value
  bool inqerr = false;        // the failing operation was an inquiry
  int32_t inuseunit = 0;      // with omess 5: the unit of this run that holds the file
  bool lasting = false;       // the system's reason cannot change by trying again (no
                              // permission, read-only file system, no such folder)
  std::string reason;         // with omess 3: the system's reason, "<file>: <reason>"
  void reset() { *this = oseq_t{}; }
};
extern oseq_t oseq;

// Units that opseq connected for writing (status new, nwk or wro) and that are not closed
// yet. An error stop that keeps such a file says that it may be incomplete.
struct files_writing_t {
  std::set<int32_t> units;
  void reset() { units.clear(); }
};
extern files_writing_t files_writing;

// The file opened by the last opsfpn: a converted temporary copy or the name given.
struct qdcvnm_t {
  char convch = 'n';   // 'y' when a converted temporary copy was opened
  std::string convnm;  // the name actually opened
  std::string convor;  // the name given by the caller
};
extern qdcvnm_t qdcvnm;

// Opens `fname` on `unit` for sequential ("formatted", "unformatted") or stream
// ("stream") access, with up to four tries one second apart. `dsrecl` is the desired
// record length of a formatted file (0 or less: the default); `acrecl` receives the one
// used. A name that this run holds open on another unit is never created anew (omess 5).
// Every file opened is registered for the stops with the description "created" and the
// action of the stop rules (files/stop_rules.h): existing files ("old", "wro") are kept,
// new ones as the rules say for their unit. A new file is registered before it is made
// and the registration goes again when it is not made. A failed open leaves no file
// connected to the unit.
void opseq(int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           int32_t dsrecl, int32_t& acrecl, bool& openok, std::string& errmes);
// Diagnosis after the last failed try: only one older build kind reports a shortage of
// file handles; in this build it does nothing.
void opnofh(std::string_view fname, int32_t flen, int32_t iostat, std::string& errmes);
// Opens a file by its full name, status word and kind word ("header", "formatted",
// "unformatted", "print"); reports a failure on the terminal and returns openok false.
// Returns its status in errmes.
void opsfpn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            int32_t dsrecl, int32_t& acrecl, bool& openok, std::string& errmes);
// opsfpn without a desired record length.
// Returns its status in errmes.
void opflpn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes);
