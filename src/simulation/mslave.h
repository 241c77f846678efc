// Servant runs (module mslave): what the stops need of a servant run. A servant tells
// its master why it stops (master-stop file) and that it has finished (Finished file).
// Every routine here returns its status in errmes.
#pragma once
#include <string>
#include <string_view>

namespace mslave {

extern bool isslave;                           // this run is a servant
extern std::string thisslavefinishedfile;      // this servant's Finished file (512)
extern std::string thisslave_masterstopfile;   // the file that tells the master why it stops

}  // namespace mslave

// The servant tells its master why it stops: for "fatal" the message errmes itself, for
// "outrange" the word "outrange", one line in the new master-stop file.
void mzcmsf(std::string_view stopreason, std::string& errmes);
