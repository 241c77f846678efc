// The Command file read whole into the line array of qdcm with the command-line
// parameters <p0>..<p9> put in, the new Command file of "-newcmf=", and the Command file's
// root name with the key "<cmf>" in file names.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Reads the Command file thiscmfname into the lines of qdcm, replacing every parameter
// token by its command-line value. With "-newcmf=" the lines are also written to the new
// Command file, whose name newcmfname receives (blank otherwise); sets
// mzbas1::mzbas1_vars.newcmffilewritten.
// Returns its status in errmes.
void mzrwcmf(std::string_view thiscmfname, std::string& newcmfname, std::string& errmes);
// Root of a Command-file name: cmrtok when it ends with ".cmf" (any case) after at least
// one character; cmroot (a field; an empty one takes the root whole) and its length.
void mzcmrt2(std::string_view cmffilenametouse, bool& cmrtok, std::string& cmroot, int32_t& lcmroot,
             std::string& errmes);
// mzcmrt2 applied to the Command file in use (qdbas1_cmdline.cmdfil).
void mzcmrt(bool& cmrtok, std::string& cmroot, int32_t& lcmroot, std::string& errmes);
// Replaces "<cmf>" in the file name by the root of the Command file in use.
void mzecmf(std::string& thisfilename, std::string& errmes);
// Removes surrounding quotes from `string`; then replaces every "<" repkey ">" (key in any
// case) by repstr without trailing blanks. A key met when repok is false stops the run.
void qdreps(std::string_view repkey, bool repok, std::string_view repstr, std::string& string,
            std::string& errmes);
