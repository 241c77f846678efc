// The model's logical data files: opening every version the run needs before the first
// pass, closing them after each pass and settling them at the end of the run. The file
// columns come from the model tables (wnmzcom1), the units and open-file numbers from the
// run record mzrun1, the run's flags from their records.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Opens (names, checks and tries) all logical data files of the model: the original and
// new versions, and for simulations the updated and intermediate versions. prognv is the
// program's name-and-version text written on new files.
void mzoadf(std::string_view prognv, std::string& errmes);

// After a phase of a pass ('c' end of a pass, 'u' the step phase of a simulation, 'e' the
// end of a subinterval under automatic accuracy): closes the files of that phase and keeps
// or deletes their versions. accok: the subinterval just done was accurate enough; ksint
// the subinterval.
void mzcdf(char phase, bool accok, int32_t ksint, std::string& errmes);

// At the end of the run: closes the files still open on the read, write and extra units
// and keeps or deletes each by its kind. errmes carries the run's status on entry (a text
// beginning 'E': the run is ending after a fatal error) and holds it again on return
// unless a normal end fails. isextp: the last calculation was an extrapolation.
void mzcdfe(bool isextp, std::string& errmes);

// A run that computes no result (the LU settings test): closes the files still open on the
// read and write units and deletes the data files the run made, the new files (version 1)
// and the updated versions (version 2), whatever it wrote to them. The original files stay.
void discard_data_outputs(std::string& errmes);

// Shared record niouf: the files reported to the run-report file so far (the Display file
// and every logical data file version opened).
struct niouf_t {
  int32_t nioufl = 0;
  void reset() { *this = niouf_t{}; }
};
extern niouf_t niouf;
