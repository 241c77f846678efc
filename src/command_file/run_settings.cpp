// The run-setting records and their resets.
#include "command_file/run_settings.h"

#include "command_file/sim_settings.h"
#include "core/state_registry.h"

// Defines the global setting records that option code fills and later stages read, and returns
// them to their start values together. Nearly all of them reset by assigning a default-constructed
// copy, so the initialisers in the headers are the reset values; mzrun1 sets its fields one by
// one. A registrar hands the combined reset to the state registry.
main_settings_t main_settings;
mzpf1_t mzpf1;
mzrun1_t mzrun1;
mzdspi_t mzdspi;
mzdspl_t mzdspl;
mzchel_t mzchel;
cplog1a_t cplog1a;
cplog5_t cplog5;
cplog6_t cplog6;
cplog8_t cplog8;
orsng_t orsng;

kvinc1_t kvinc1;
kvinc5_t kvinc5;
newtl_t newtl;
delnewtl_t delnewtl;
newtc_t newtc;
newti_t newti;
newtr_t newtr;
newtrptlog_t newtrptlog;
cplog1_t cplog1;
cplog9_t cplog9;
cpclosure_t cpclosure;
cpstart_t cpstart;
cpdbl2_t cpdbl2;
cpdbl3_t cpdbl3;
cplog2_t cplog2;
cpin1_t cpin1;
cpch1_t cpch1;
cpch2_t cpch2;
mzsubt1_t mzsubt1;
cplog7_t cplog7;
mzmemwf_t mzmemwf;
mzclospluszeros_t mzclospluszeros;
mzanalpolclosure_t mzanalpolclosure;
mzincf_t mzincf;
sh0x_t sh0x;
m_ma50flo_t m_ma50flo;
mz48or_t mz48or;
mzmkow_t mzmkow;
mzsim_qd_t mzsim_qd;
mslave_roles_t mslave_roles;
verbal_description_t verbal_description;

void mzrun1_t::reset() {
  // The constructor calls this function, so assigning mzrun1_t{} here would recurse without end. A
  // new field needs its own line, or it keeps its old value.
  rcpueachact = false;
  wtmo = "row";
  neltx = false;
  wrcli = wrsvi = wrcdi = wrsmz = false;
  // File names are blank-padded to 512 characters, so an unset name is blanks, not an empty
  // string.
  clifil.assign(512, ' ');
  svifil.assign(512, ' ');
  cdifil.assign(512, ' ');
  smzfil.assign(512, ' ');
  numthreadsforfm = numthreadsforsm = numthreadsforud = numthreadsforbs = 1;
  nsint = 1;
  fstpas = false;
  data_from_files = false;
  kstepa = 0;
  kmstsl = ksinta = 1;
  rdun = lfnord = 0;
  rdfsno = 1;
  // Order matters from here: this zeroes ksint, ksinta and kmstsl, then a later line puts ksint
  // and ksinta at 1, so kmstsl ends at 0.
  ksint = ksinta = kmstsl = nstep = npass = npassa = kstep = kstepa = 0;
  calc1 = ctrthr = udcpas = false;
  wrun = lfnowr = 0;
  wrfsno = 1;
  lffowr = ' ';
  dspun = 0;
  calc1 = false;
  kstep = 0;
  ksint = ksinta = 1;
  usoebc = false;
  dowr = false;
  data_files_settled = false;
}

void reset_run_settings() {
  main_settings.reset();
  mzpf1.reset();
  mzrun1.reset();
  mzdspi.reset();
  mzdspl.reset();
  mzchel.reset();
  cplog1a.reset();
  cplog5.reset();
  cplog6.reset();
  cplog8.reset();
  orsng.reset();
  kvinc1.reset();
  // Arrays and their recorded sizes go back together.
  kvinc5.reset();
  newtl.reset();
  delnewtl.reset();
  newtc.reset();
  newti.reset();
  newtr.reset();
  newtrptlog.reset();
  cplog1.reset();
  cplog9.reset();
  cpclosure.reset();
  cpstart.reset();
  cpdbl2.reset();
  cpdbl3.reset();
  cplog2.reset();
  cpin1.reset();
  cpch1.reset();
  cpch2.reset();
  mzsubt1.reset();
  cplog7.reset();
  mzmemwf.reset();
  mzclospluszeros.reset();
  mzanalpolclosure.reset();
  mzincf.reset();
  sh0x.reset();
  m_ma50flo.reset();
  mz48or.reset();
  mzmkow.reset();
  mzsim_qd.reset();
  mslave_roles.reset();
  verbal_description.reset();
}

namespace {
// Defined after the records, so they are constructed before it registers.
const state_registry::registrar reg{state_registry::rank::command_file, "run_settings",
                                    [] { reset_run_settings(); }};
}  // namespace
