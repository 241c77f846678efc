// The one instance of each shared record of the memory estimates and model totals.
#include "model_tables/kvinc4.h"
#include "model_tables/mzmemwf_estimates.h"
#include "model_tables/mznzbg.h"
#include "model_tables/psimmod2.h"

kvinc4_t kvinc4;
mzmemwf_estimates_t mzmemwf_estimates;
mznzbg_t mznzbg;
psimmod2_t psimmod2;
