// Opening files on units of the unit table.
//
// Status words: "old" (existing file, read only), "new" (create, replacing any existing
// file), "wro" (existing file, read and write), "nwk" (as "new", never echoed); matched
// without regard to case, exactly three characters. A failed open leaves the I/O
// layer's message in qdbas1_variables.iomsgstring and the reason in `oseq`.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Reason of the last failure of opseq; every call clears it first.
struct oseq_t {
  int32_t omess = 0;          // 0 none known, 1 not opened/connected/rewound/closed,
                              // 3 new file not writable or deletable, 4 no such file,
                              // 22 older unformatted record format
  int32_t openiostat = 0;     // I/O status of the failing operation
  bool openiostatset = false; // openiostat holds a value
  bool inqerr = false;        // the failing operation was an inquiry
  void reset() { *this = oseq_t{}; }
};
extern oseq_t oseq;

// Opens `fname` on `unit` for sequential ("formatted", "unformatted") or stream
// ("stream") access, with up to four tries one second apart. `dsrecl` is the desired
// record length of a formatted file (0 or less: the default); `acrecl` receives the one
// used. Every file opened is registered for the error stop ("created", "keep").
void opseq(int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           int32_t dsrecl, int32_t& acrecl, bool& openok, std::string& errmes);
// Diagnosis after the last failed try: only one older build kind reports a shortage of
// file handles; in this build it does nothing.
void opnofh(std::string_view fname, int32_t flen, int32_t iostat, std::string& errmes);
// Opens a file by its full name, status word and kind word ("header", "formatted",
// "unformatted", "print"); reports a failure on the terminal and returns openok false.
void opsfpn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            int32_t dsrecl, int32_t& acrecl, bool& openok, std::string& errmes);
// opsfpn without a desired record length.
void opflpn(int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes);
