#include "command_file/cmf_state.h"

qdbas1_cmdline_t qdbas1_cmdline;
mzbas1_cmf_t mzbas1_cmf;
