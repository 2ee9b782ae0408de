# lit configuration of the end-to-end tests.
#
# Every test runs the programs of the installation tree that the build laid
# out, exactly as a user's installation runs them.  Substitutions:
#   %bin      the installation's bin directory (all programs)
#   %dat      the installation's data directory (catalogue, device database)
#   %family   the family directory that holds bin and dat
#   %srcroot  the source tree (shared fixtures live in tests/fixtures)
#   %mkinst   %mkinst DIR copies the installation tree into DIR (for stub
#             passes) and prints the copy's bin directory
#   %vyksim   the instruction-set simulator (a test tool, not installed),
#             reading its devices from this installation
#   %python   the Python interpreter (test-program encoders)
#   %patgen   the pattern-table generator of the build tree (a build tool)
import os
import sys
import lit.formats

config.name = "kv8"
config.test_format = lit.formats.ShTest(execute_external=False)
config.suffixes = [".test"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.kv8_obj_root, "tests")
config.excludes = ["fixtures", "Inputs", "CMakeLists.txt", "lit.cfg.py"]

config.substitutions.append(("%bin", config.kv8_bin_dir))
config.substitutions.append(("%dat", config.kv8_dat_dir))
config.substitutions.append(("%family", config.kv8_family_dir))
config.substitutions.append(("%srcroot", config.kv8_src_root))
config.substitutions.append(("%vyksim", os.path.join(config.kv8_obj_root, "tests", "vyksim", "vyksim") + " --family=" + config.kv8_family_dir))
config.substitutions.append(("%python", sys.executable))
config.substitutions.append(("%patgen", config.kv8_patgen))
config.substitutions.append(("%mkinst", "sh " + os.path.join(config.kv8_src_root, "tests", "fixtures", "mkinst.sh") + " " + config.kv8_version_dir))

path = os.pathsep.join([config.kv8_bin_dir, config.kv8_llvm_bin,
                        config.environment.get("PATH", os.environ.get("PATH", ""))])
config.environment["PATH"] = path
# Message formats and driver options from the caller's environment must not
# change what the programs print under test.
for var in ("JRN_ERR_FORMAT", "JRN_WARN_FORMAT", "JRN_MSG_FORMAT", "KV8_OPTIONS"):
    config.environment.pop(var, None)
config.environment["LC_ALL"] = "C"
if config.kv8_sanitize in ("ON", "1", "TRUE"):
    config.available_features.add("sanitize")
    config.environment["ASAN_OPTIONS"] = "detect_leaks=0"
# Tests that make device nodes (mknod) need root; CI runs as root.
if os.geteuid() == 0:
    config.available_features.add("root")
