// The master-stop file of a servant run: a servant tells its master why it stops (its
// record, module mslave, is model_tables/mslave.h).
// Every routine here returns its status in errmes.
#pragma once
#include <string>
#include <string_view>

// The servant tells its master why it stops: for "fatal" the message errmes itself, for
// "outrange" the word "outrange", one line in the new master-stop file.
void mzcmsf(std::string_view stopreason, std::string& errmes);
