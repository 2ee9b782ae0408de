// Command-line collection: a program's argc/argv as a vector of interned
// texts, with command-file arguments ('@' and a file name) expanded in place
// (nested command files work), "--kvdebug" arguments handed to the debug
// package before any other option is seen, and backslash escapes resolved.
// The drivers (drover, kv8-cc, vyk-as, kv8-ar, kv8) and weaver use it.
#pragma once

struct Vector;

// Called with every argument before it is looked at.
typedef void (*CmdlineVisitor)(const char *arg);

Vector *cmdline_collect(int argc, char **argv, CmdlineVisitor visitor);
// cmdline_collect without visitor; the vector is traced when the debug
// package traces arguments.
Vector *cmdline_argv(int argc, char **argv);
Vector *cmdline_argvVisit(int argc, char **argv, CmdlineVisitor visitor);
// The base name of the program, remembered by the first collection.
const char *cmdline_programName();
int cmdline_kvdebugGiven();
