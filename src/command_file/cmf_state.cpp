#include "command_file/cmf_state.h"

qdbas1_cmdline_t qdbas1_cmdline;
mzbas1::mzbas1_t mzbas1::mzbas1_vars;
