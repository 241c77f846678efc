// The one instance of the master-and-servant record and its reset.
#include "model_tables/mslave.h"

#include "core/state_registry.h"

namespace mslave {

// The start values from here on are repeated by hand in the registrar's reset below. A member
// added here needs a line there too, or its value lasts from one run into the next.
bool isslave = false;
int32_t thisslavekmstsl = 0;
int32_t thisslaveksint = 0, thisslaveksinta = 0;
std::string thisslaveworkdir;
std::string thisslavefinishedfile;
std::string thisslave_masterstopfile;
std::string thisslave_slavestopfile;
std::string thisslaverunningfile, thisslavejobinfofile, thisslavesetinfofile, thisslaveslcinfofile,
    thisslavetopsolfile, thisslaveoutputfile, thisslavelogfile, thisslavecmffile;
// These two begin as 512 blanks, not as empty strings, so a test for an empty name does not tell
// that they are unset.
std::string thisslavexsfile(512, ' '), thisslavextfile(512, ' ');
std::string mastercmffile;
std::string thisslaveswkfile, thisslavepwkfile, thisslavesbtfile, thisslavebcvfile, thisslaveiwkfile,
    thisslaveensfile, thisslavepnsfile;

int32_t numberslaves = 0;
std::array<bool, 3> dokmstslbyslave{};
std::array<bool, 3> doingkmstslbyslave{};
std::array<int32_t, 3> slavekmstsl{};
std::array<std::string, 3> slaveworkdir, slavejobinfofile, slavesetinfofile, slaveslcinfofile, slavetopsolfile,
    slaveoutputfile, slavelogfile, slavecmffile, slavexsfile, slavextfile, slavestopfile, masterstopfile,
    slavefinishedfile, slaverunningfile, slavestandarderrorfile;
std::array<std::string, 3> slaveswkfile, slavepwkfile, slavesbtfile, slavebcvfile, slaveiwkfile, slaveensfile,
    slavepnsfile;
bool masterusesqdisjobdone = true;
std::string slaveswkshortname, slavepwkshortname, slavesbtshortname, slavebcvshortname, slaveiwkshortname,
    slaveensshortname, slavepnsshortname;

// Assigning the whole string brings back the full 512-character width, whatever length a run left
// behind. The full reset calls this as well, so the two cannot drift apart.
void reset_auxiliary_names_for_tests() {
  thisslavexsfile.assign(512, ' ');
  thisslavextfile.assign(512, ' ');
}

namespace {
// Puts each member back to the value it has at program start, so a later run in the same process
// starts as neither master nor servant.
const state_registry::registrar reg{state_registry::rank::model_tables, "mslave", [] {
  isslave = false;
  thisslavekmstsl = thisslaveksint = thisslaveksinta = 0;
  // thisslavexsfile and thisslavextfile are missing from this list on purpose of their width:
  // clearing would leave length 0, while they must return to 512 blanks.
  for (std::string* s : {&thisslaveworkdir, &thisslavefinishedfile, &thisslave_masterstopfile,
                         &thisslave_slavestopfile, &thisslaverunningfile, &thisslavejobinfofile,
                         &thisslavesetinfofile, &thisslaveslcinfofile, &thisslavetopsolfile, &thisslaveoutputfile,
                         &thisslavelogfile, &thisslavecmffile, &mastercmffile, &thisslaveswkfile,
                         &thisslavepwkfile, &thisslavesbtfile, &thisslavebcvfile, &thisslaveiwkfile,
                         &thisslaveensfile, &thisslavepnsfile, &slaveswkshortname, &slavepwkshortname,
                         &slavesbtshortname, &slavebcvshortname, &slaveiwkshortname, &slaveensshortname,
                         &slavepnsshortname})
    s->clear();
  reset_auxiliary_names_for_tests();
  numberslaves = 0;
  dokmstslbyslave = {};
  doingkmstslbyslave = {};
  slavekmstsl = {};
  // The arrays keep their three entries and only the strings become empty, so index k - 1 stays
  // valid for k = 1 to 3 after a reset.
  for (auto* a : {&slaveworkdir, &slavejobinfofile, &slavesetinfofile, &slaveslcinfofile, &slavetopsolfile,
                  &slaveoutputfile, &slavelogfile, &slavecmffile, &slavexsfile, &slavextfile, &slavestopfile,
                  &masterstopfile, &slavefinishedfile, &slaverunningfile, &slavestandarderrorfile, &slaveswkfile,
                  &slavepwkfile, &slavesbtfile, &slavebcvfile, &slaveiwkfile, &slaveensfile, &slavepnsfile})
    a->fill(std::string());
  // The one flag here that starts as true; setting it to false with the others would change the
  // next run.
  masterusesqdisjobdone = true;
}};
}  // namespace

}  // namespace mslave
