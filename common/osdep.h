// The operating-system layer that every program links.
//
// Process environment: temporary files and directories removed when the
// program ends (also after a fatal signal), the fatal-signal handler, the
// running program's own path, a description and code word of the host, the
// environment, and the path helpers that take names apart and put them
// together ('/' is the separator throughout).
//
// Running programs and services: starting another program and waiting for
// it, capturing its output in a file, the sort and search used by the
// containers, existence and directory tests, making directory paths, case
// folding and file copies.
//
// Strings returned as `char *` are new heap blocks owned by the caller
// (release them with free()); `const char *` results point into their
// argument or into static storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

struct Vector;

// ---- host code word --------------------------------------------------------
enum : uint32_t {
  OSDEP_HOST_THIS = 0x80000,        // set by this host (always)
  OSDEP_HOST_NO_UNAME = 0x800000,   // the system's name record could not be read
  OSDEP_HOST_BACKSLASH = 0x10000,   // '\' paths and ".exe" programs (never here)
  OSDEP_HOST_LONG_CMDLINE = 0x1000000,
};

// ---- temporary files ---------------------------------------------------------
// Names come from the template "/tmp/kvXXXXXXX" (seven random characters).
// Every created name is registered and removed when the program exits, by
// osdep_removeTempFiles, unless osdep_keepTempFiles(1) was called.
char *osdep_tmpFile();
char *osdep_tmpDir();
char *osdep_tmpname(const char *suffix, int directory);
char *osdep_tmpSuffixed(const char *suffix);
// A temporary file (suffix may be null) created and left open for reading
// and writing: its descriptor in *fd (-1 when none was made), so a caller
// that writes it does not open it again.
char *osdep_tmpOpen(const char *suffix, int *fd);
// Registers a name the caller made (a command file beside the temporaries,
// an output's temporary name) for the same removal at exit.
void osdep_registerTemp(const char *name);
// Drops a registered name that no longer needs removing (an output renamed
// into place); safe against a signal arriving meanwhile.
void osdep_releaseTemp(const char *name);
// Fills out[0..n) (n at most 16) with letters and digits from the kernel's
// random source, for a name that is then created exclusively.
void osdep_uniqueChars(char *out, int n);
void osdep_keepTempFiles(int flag);
void osdep_removeTempFiles();
// Calls `visit` for every name this process registered and has not
// released, in the order osdep_removeTempFiles removes them (so a verbose
// program can say what it removes).
void osdep_visitTemps(void (*visit)(const char *name, void *context), void *context);
int osdep_removeTree(const char *path);

// ---- signals and process ------------------------------------------------------
// Saves standard output and standard error once and installs the fatal-signal
// handler (SIGHUP, SIGQUIT, SIGTSTP, SIGINT, SIGTERM, SIGABRT, SIGSEGV,
// SIGFPE, SIGPIPE; one already ignored stays ignored): it removes the
// registered temporaries and ends the program.  Every program calls it at
// start.
void osdep_catchSignals();
void osdep_signalHandler(int signo);
char *osdep_progPath();
int osdep_setenv(const char *name, const char *value);
time_t osdep_time(time_t *place);
const char *osdep_getOSInfo(uint32_t *code);
const char *osdep_osInfo(uint32_t *code);
uint32_t osdep_osCode();
// The longest command line the host takes; never less than the shortest
// any host takes, OSDEP_SHORTEST_CMDLINE, so a line within that needs no
// asking.
constexpr uint32_t OSDEP_SHORTEST_CMDLINE = 2047;
uint32_t osdep_maxCommandLine();
char *osdep_hostname();
int osdep_numCPUs(int consultEnvironment);

// ---- paths -------------------------------------------------------------------
char *osdep_joinWith(char sep, const char *sepText, const char *a, const char *b);
char *osdep_pathJoin(const char *a, const char *b);
char *osdep_hostPathJoin(uint32_t hostCode, const char *a, const char *b);
char *osdep_normalizePath(const char *path);
char *osdep_absolutePath(const char *path);
char *osdep_relativePath(const char *path);
char *osdep_getcwd();
int osdep_isAbsolute(const char *path);
const char *osdep_basename(const char *path);
char *osdep_basenameCopy(const char *path);
char *osdep_stem(const char *path);
char *osdep_stemDot(const char *path);
const char *osdep_extension(const char *name);
char *osdep_dirname(const char *path);
int osdep_isReadable(const char *path);

// Writes all n bytes to the descriptor, again after an interrupted write:
// false when a write fails.  Only write(2) is called, so it may be used in a
// signal handler.
bool osdep_writeAll(int fd, const void *data, size_t n);

// Reads the rest of the open descriptor into `out`, replacing what it held:
// a regular file in one read of its size and one byte more (a read short of
// that is its end), anything else (or a file that grew) in pieces.  False
// when a read fails; `out` then holds the bytes read before the failure.
bool osdep_readAll(int fd, std::string &out);
bool osdep_readAll(int fd, std::vector<uint8_t> &out);

// Flushes standard output: false when a write to it failed (a full disk, a
// reader that went away), so a program can report the loss instead of
// ending with success.
bool osdep_flushStdout();

// ---- running programs ----------------------------------------------------------
// Starts `path` (used as given: no search of the command path) with the
// null-terminated argument vector and waits for it.  The exit status 0 to
// 255; -1 when the program could not be started, was ended by a signal (a
// line on standard error says which) or was stopped.
int osdep_run(const char *path, char *const argv[]);
// Runs the program with standard output and standard error captured in one
// temporary file and returns that file open for reading (none on failure).
// The Vector holds the path followed by the arguments and a null element;
// it is destroyed in every case.
FILE *osdep_popen_vecCommand(Vector *command);
// The same with the path and arguments given directly, ending with nullptr.
FILE *osdep_popen_command(const char *path, ...);
// Closes a stream of the two calls above; the program's exit status, or -1
// for a stream they did not return (that stream is left untouched).
int osdep_pclose(FILE *stream);

// ---- sort and search -------------------------------------------------------------
void osdep_qsort(void *base, uint32_t count, uint32_t size,
                 int (*compare)(const void *, const void *));
void *osdep_bsearch(const void *key, const void *base, uint32_t count, uint32_t size,
                    int (*compare)(const void *key, const void *element));

// ---- files and directories ---------------------------------------------------------
int osdep_exists(const char *path);
int osdep_isDirectory(const char *path);
// True when both names reach one regular file: the same name of a file not
// made yet, or two names (links, different paths) of one existing file; a
// device or FIFO is never the same file.  Used to refuse an output that
// would overwrite an input or another output.
bool osdep_sameFile(const char *a, const char *b);
int osdep_mkdirs(const char *path);
int copyfile(const char *source, const char *destination);
int appendfile(const char *destination, const char *source);
int copyfile_helper(const char *source, const char *destination, int append);

// ---- case and wide strings -----------------------------------------------------------
char *osdep_strToLower(char *s);
char *osdep_strToUpper(char *s);
int32_t *osdep_wcsCopy(int32_t *dest, const int32_t *src);
int32_t *osdep_wcsDup(const int32_t *s);
uint32_t osdep_wcsLen(const int32_t *s);
int32_t *osdep_wcsToLower(int32_t *s);
int osdep_wcsCmp(const int32_t *a, const int32_t *b);
