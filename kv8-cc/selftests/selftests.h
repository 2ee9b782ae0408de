// The installation self tests of kv8-cc: "--selftest[=keywords]" runs the
// documentation, integrity and sample-build tests on the self-test
// framework and writes "test_report.xml" / "test_report.txt" in the current
// directory; "--selfinit[=directory]" writes the integrity hash list
// "manifest" of the installation.
#pragma once

#include <cstdio>
#include <vector>

#include "kv8-cc/selftests/tsuite.h"

// Both return the exit status: selftest always 0, selfinit 0 done, 1 failed.
int selftest(const char *keywords);
int selfinit(const char *directory);

// Formatted output, flushed, only while the verbose count is not 0.
void selftest_printf(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The TestPrinter of the run.
void selftest_print(const char *text);

// The framework of the run (tests are made through it).
TestFramework &selftest_framework();

using TestList = std::vector<TestCase *>;

// Tests getters of the groups.
TestList stDocsReadme_tests();
TestList stDocsUG_tests();
TestList stDocs_tests();
TestList stIntegrityManifest_tests();
TestList stIntegritySHA_tests();
TestList stIntegritySHAdetailed_tests();
TestList stIntegrityExtra_tests();
TestList stIntegrity_tests();
TestList stBuild_tests();
TestList stBuildDeviceSupport_tests();
TestList stBuildAssemble_tests();
TestList stBuildC90_tests();
TestList stBuildC99_tests();
TestList stBuildMACROX_tests();
TestList stBuildLib_tests();
TestList stBuildWEQ_tests();

// 1 when a file whose lower-cased name contains the lower-cased pattern
// lies in the directory (not below it).
int findFileLike(const char *pattern, const char *directory);
