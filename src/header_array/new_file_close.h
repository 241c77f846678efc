// Closing a new header-array (or 4b) file after its headers are checked for names that
// differ only in letter case; the run's duplicate-header policy decides what follows.
// Every routine here returns its status in errmes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Closes the new file on `unit` with status "keep" or "delete". errmes receives
// "W-Duplicate headers" when duplicates were tolerated, "E-Duplicate headers" when they
// were an error that came back here.
void clnw4bh4(int32_t unit, std::string_view status, bool ishafile, std::string& errmes);
// Reports names among head[0..nhead-1] that are equal apart from letter case; disthd
// tells whether all are distinct.
void duphd(int32_t mmhead, int32_t nhead, std::span<const std::string> head, bool& disthd, std::string& errmes);
