// File names: joining a folder and a relative name into a full name.
#pragma once
#include <string>
#include <string_view>

// The full name of `relativename` taken relative to `directoryname`: "." and ".." steps
// are resolved and the parts joined with the system's folder separator. `fullname` is a
// fixed field when non-empty, else it receives the name whole; the longest name allowed
// is 512 characters or the field's length when that is larger.
void qdflpn(std::string_view directoryname, std::string_view relativename, std::string& fullname,
            std::string& errmes);
// The same, under its own name on the call trace.
void qdflfn(std::string_view directoryname, std::string_view shortfilename, std::string& fullfilename,
            std::string& errmes);
