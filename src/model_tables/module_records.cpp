// The one instance of each shared record of the model totals and nonzero counts.
#include "model_tables/kvinc4.h"
#include "model_tables/mznzbg.h"
#include "model_tables/psimmod2.h"

kvinc4_t kvinc4;
mznzbg_t mznzbg;
psimmod2_t psimmod2;
