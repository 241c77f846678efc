// Operating-system services: file and folder existence, the running program and the
// current folder, pauses, the operating-system caption, processors and memory,
// environment variables and the installation folder.
//
// Text results follow the file layer's rule: a non-empty result string is a fixed field
// (blank-padded or cut to its length); an empty one receives the text at its own length.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qdjobs {

// knowresult is always true; fileexists is true when the trimmed name is an existing
// file (a folder is no file).
void qdfileexists(std::string_view thisfile, bool& knowresult, bool& fileexists, std::string& errmes);
// knowresult is always true; direxists is true when the trimmed name is a folder.
void qddirexists(std::string_view thisdir, bool& knowresult, bool& direxists, std::string& errmes);
// The full path of the running program (/proc/self/exe). relativenamefoundok stays false.
void qdgetprogrampathname(std::string& thisprogrampathname, bool& fullnamefoundok, bool& relativenamefoundok);
// The current folder; blanked when it cannot be found.
void qdgetcurrentdirectory(std::string& currentdirectoryname, bool& foundok);

// Pauses in whole seconds, at least one: the milliseconds rounded to the nearest second
// (halves away from zero), so that a retry on a slow or network file system has time to
// succeed. The pause itself goes through `sleeper`, in milliseconds, which tests replace
// by a recorder.
void qdsleep(int32_t waitmilliseconds);
using sleep_function = void (*)(int32_t milliseconds);
extern sleep_function sleeper;
void real_sleep(int32_t milliseconds);  // the default sleeper

// The operating system's caption, 128 characters: PRETTY_NAME of /etc/os-release, or
// "Unknwon/ Error retrieving info" when it cannot be read.
std::string qdosversionwmic();
// Reads the caption from an os-release file (the routine above reads /etc/os-release).
std::string os_caption_from(const std::string& os_release_file);
// Number of logical processors online.
int32_t getnumlogicalproc();
// Total physical memory in bytes, capped at the int32 maximum.
void qdgetphysicalram(int32_t& physicalramreported);

// Memory facts of the system, in bytes.
struct memory_status {
  uint64_t total_physical = 0;
  uint64_t available_physical = 0;  // free plus reclaimable (MemAvailable)
  uint64_t total_swap = 0;
  uint64_t free_swap = 0;
};
void mem_stat(memory_status& status);

// Environment variable into a field: unset or empty gives a blank value, length 1 and
// foundok true; a value longer than the field gives "?", length 1 and foundok false.
void qdgetenvwin32(std::string_view envtoget, std::string& envvalue, int32_t& lenenvvalue, bool& foundok);
// Background jobs are not started by this program: the handles are 0, the result 0.
int32_t qdlaunchjob(std::string_view filename, std::string_view workdir, int32_t visibility,
                    int32_t& threadhandle, int32_t& processhandle);
// Sets exitcode to 0: the state of a job is not found out.
void qdisjobdone(int32_t threadhandle, int32_t processhandle, int32_t waitms, int32_t& exitcode,
                 std::string& errmes);
// Called with a file name before the file is used; does nothing here.
void ic_filename(std::string_view fname);

}  // namespace qdjobs

// The operating-system word, seven characters: "unix" and three blanks on this system.
void qdwopsys(std::string& opsystem, std::string& errmes);
// The value of an environment variable (trailing blanks removed) and its length; an
// unset or empty variable gives a blank value and length -1.
void qdgetenv(std::string_view envtoget, std::string& env, int32_t& lenv, std::string& errmes);
// The installation folder: QDDIR, worked out once per run. An unset QDDIR leaves the
// folder blank (unknown) on this system.
void getqddir(std::string& env, int32_t& lenv, std::string& errmes);
// Finds, stores and prints the current folder and the full path of the running program.
void qdpncd(std::string& errmes);
// Prints " Operating System is " and the caption.
void qdeopsys(std::string& errmes);

// Runs the program args[0] (a full name, never looked up on the search path) with the
// arguments args[1..] as a child process, without a command interpreter, and waits for
// it; the terminal's output is written out first. With an output file the child's standard
// output and error go to it (created or replaced), else they are this program's. A program
// that cannot be started, that ends with an exit status other than 0 or that a signal ends
// leaves an "E-" text naming it in errmes.
// Returns its status in errmes.
void qdsyst(std::span<const std::string> args, std::string& errmes, std::string_view output_file = "");

namespace qdjobs {

// Starts args[0] with the arguments args[1..] as a child process, without a command
// interpreter, and does not wait: pid receives its process id. With search_path a name
// without a slash is looked for on PATH (a launch command such as "srun"); otherwise
// args[0] is used as given. With an output file the child's standard output and error go
// to it (created or replaced), else they are this program's. A program that cannot be
// started leaves an "E-" text.
// Returns its status in errmes.
void spawn_child(std::span<const std::string> args, bool search_path, std::string_view output_file, int32_t& pid,
                 std::string& errmes);
// Whether child pid has ended, without waiting: ended is false while it runs; once it has
// ended (and is reaped) `how` says how: "exit status <n>" or "signal <n>", and exitcode
// is the exit status (128 + the signal for a signal).
void child_ended(int32_t pid, bool& ended, int32_t& exitcode, std::string& how);
// Ends child pid: asks it to stop (SIGTERM), waits up to grace_ms for its end (polling
// with qdsleep), then kills it (SIGKILL); it is reaped either way. how as for child_ended.
void end_child(int32_t pid, int32_t grace_ms, std::string& how);

// A process as other processes find it: "<host>:<pid>:<start>", the name of its host, its
// process id and its start (clock ticks after the host's boot), so that a process id that
// the system has given again to a later process is not taken for it.
std::string process_identity();
// Whether the process an identity names runs: on another host (or for a text that is no
// identity) it cannot be told; a process that has ended and is not yet reaped has ended.
enum class process_state { running, ended, unknown };
process_state state_of_process(std::string_view identity);
// The process id an identity names (0 for a text that is no identity).
int32_t pid_of_identity(std::string_view identity);

}  // namespace qdjobs
