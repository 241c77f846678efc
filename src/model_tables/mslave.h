// The servant-run record (module mslave): whether this run is a servant, the files through
// which it tells its master that it has finished or why it stops, and the names of the
// auxiliary files its master gives it. One record, reset by the state registry.
#pragma once
#include <string>

namespace mslave {

extern bool isslave;                           // this run is a servant
extern std::string thisslavefinishedfile;      // this servant's Finished file (512)
extern std::string thisslave_masterstopfile;   // the file that tells the master why it stops
// In a servant run: the names without suffix of the auxiliary files the master gives it.
extern std::string thisslavexsfile, thisslavextfile;  // 512 characters

// Blanks the auxiliary-file names only.
void reset_auxiliary_names_for_tests();

}  // namespace mslave
