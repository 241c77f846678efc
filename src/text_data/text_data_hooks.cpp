// The text-data area's registration of its routines in the text-data services, with the "how much
// data" read for string arrays that the set-mapping reader asks for.
#include "text_data/text_data_hooks.h"

#include "coefficients/text_io.h"
#include "sets/set_mappings.h"
#include "sparse_lu/sparse_lu_services.h"
#include "text_data/how_much_data.h"
#include "text_data/text_data.h"
#include "coefficients/text_data_services.h"

namespace text_data {

namespace {

// The "how much data" line of a string array, as the set-mapping reader asks for it.
void txhmdf_strings(int32_t unit, int32_t& first_size, int32_t& string_length, std::string& dftopt, bool& eof,
                    bool& ok, std::string& errmes) {
  hmd_fields f;
  f.dattp = 'c';
  txhmdf(unit, true, false, f, errmes);
  eof = f.imeof;
  ok = f.isok && f.dattp == 'c';
  first_size = f.dimsz[0];
  string_length = f.lengthstrings;
  dftopt = f.dftopt;
}

}  // namespace

void text_data_register_hooks() {
  text_data_services.rwrictxss = rwrictxss;
  text_data_services.wrmptx = wrmptx;
  text_data_services.txwcar = txwcar;
  text_data_services.txtbgf = txtbgf;
  text_data_services.txhmdf_strings = txhmdf_strings;
  sparse_lu_services.qdtoar = qdtoar;
}

}  // namespace text_data
