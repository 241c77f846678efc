// Temporary stand-in for the temporary log's copy routine until it is merged: the LOG
// file gets a marker line in place of the copied temporary log.
#include <cstdint>
#include <string>

#include "core/qd_output.h"

void qdplog(int32_t logun, std::string& /*errmes*/) {
  qd_output::qd_to_out_1('f', logun, "(temporary log copied)");
}
