// File names: joining a folder and a relative name into a full name.
// Every routine here stops on failure.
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
// The part of the name after its last folder separator (the whole name when it has none).
void qdshfn(std::string_view thisfilename, std::string& shortfilename, std::string& errmes);
// Removes enclosing double quotes and then `suffix` (letter case ignored) from the end of
// `str1`; a name equal to the suffix stays whole. `str1` keeps its length.
void qdomsf(std::string& str1, std::string_view suffix, std::string& errmes);
// `origfn` with its extension (from the last "." of its last component) replaced by
// `newsuf`, or with `newsuf` appended when the last component has no ".".
void qdcfe(std::string_view origfn, std::string_view newsuf, std::string& newfn, std::string& errmes);
// Whether the file exists (a folder is no file).
void qdflexst(std::string_view filename, bool& fileexists, std::string& errmes);
