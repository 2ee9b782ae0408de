# Writes the installation's integrity hash list with the installed kv8-cc:
# the old list goes first, since --selfinit would hash it as one of the
# installation's files.
#
#   cmake -DKV8CC=<installed kv8-cc> -DVERSION_DIR=<version directory> -P selfinit.cmake
cmake_minimum_required(VERSION 3.20)
file(REMOVE ${VERSION_DIR}/manifest)
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${KV8CC} --selfinit=${VERSION_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${VERSION_DIR}/manifest)
  message(FATAL_ERROR "kv8-cc --selfinit failed (${rc}):\n${out}${err}")
endif()
