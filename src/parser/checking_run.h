// The checking run of the extra statements of the Command file: every statement that
// begins with "xfile", "xset", "xsubset", "xwrite", "xdisplay", "xtransfer" or
// "xpostsim" is parsed with the model language's own parsers, added to the model tables
// and recorded as actions in the EXS file (parser/exs_file.h). Errors are reported against
// the Command-file statement; the run goes on to the last statement and then stops when
// any was found.
//
// The main program calls mzpeac once per run with a Command file, after the Command file
// is stored and the model tables are filled (and sized with room for the extra
// statements), and before the element work file is loaded and the logical data files are
// opened. Two work files live meanwhile: the EXS file (kept open for the passes, deleted
// when the run closes it) and the INF file of parser messages (deleted at the end of the
// checking run). Both are created new, never over an existing file: the Command file's
// name with ".exs" / ".inx" in place of ".cmf" when no such file exists, else a fresh
// temporary name.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <string>

// The checking run. exsun receives the EXS file's unit and exsop true once it is open;
// exsuse tells whether any action was written (only then does the main program read the
// file). allexs false (the model was compiled without extra statements) makes the first
// extra statement a stop. el2un is the element work file's unit.
void mzpeac(int32_t& exsun, bool& exsop, bool& exsuse, bool allexs, bool extras, int32_t el2un, std::string& errmes);
// Opens the EXS and INF work files on new units.
// Stops on failure.
void mzpebg(int32_t& exsun, bool& exsop, int32_t& infun, bool& infop, std::string& errmes);
// Closes and deletes the INF file; stops when errors were found; otherwise ends the
// actions with "dn" and rewinds the EXS file when any action was written.
void mzpend(int32_t exsun, bool exsuse, int32_t& infun, bool& infop, std::string& errmes);
