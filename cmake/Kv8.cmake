# Helpers shared by every folder of the build.

# The installation tree: <install>/<version>/vyk/{bin,dat,lib,include,sources}.
# A program finds its installation from its own path, so programs are copied
# (not linked) into the family bin directory.
set(KV8_INSTALL_DIR ${CMAKE_BINARY_DIR}/install)
set(KV8_VERSION_DIR ${KV8_INSTALL_DIR}/kv8-${PROJECT_VERSION})
set(KV8_FAMILY_DIR  ${KV8_VERSION_DIR}/vyk)
set(KV8_BIN_DIR     ${KV8_FAMILY_DIR}/bin)
set(KV8_DAT_DIR     ${KV8_FAMILY_DIR}/dat)
file(MAKE_DIRECTORY ${KV8_BIN_DIR})
set_property(GLOBAL PROPERTY KV8_PROGRAMS "")

# Link options of every program.  A build starts eight to ten programs per
# source file, so what the dynamic loader does before main is paid many
# times over: the C++ runtime is linked in (no relocation of the shared one
# at each start) and libraries no object needs are not recorded.
# Sanitizer builds keep the shared runtime their run-time libraries expect.
# Relative relocations are packed where the linker can (the loader then
# applies them from a compact bitmap instead of one entry each).
set(KV8_PROGRAM_LINK_OPTIONS -Wl,--as-needed)
if(NOT KV8_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KV8_PROGRAM_LINK_OPTIONS -static-libstdc++ -static-libgcc)
endif()
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KV8_HAVE_PACKED_RELOCS)
if(KV8_HAVE_PACKED_RELOCS AND NOT KV8_SANITIZE)
  list(APPEND KV8_PROGRAM_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
endif()
set_property(GLOBAL PROPERTY KV8_LIBRARIES "")

# Code layout.  A short job runs a few hundred functions spread over the
# whole of a program's code, and every page of code it touches costs a TLB
# fill, every 64 KB window a page fault.  Each function gets a section of its
# own, and the functions listed in cmake/order/<program>.txt (those that the
# program runs on small jobs, written by bench/hotorder.py) are placed first
# in .text.  The program is linked with the linker's own default script for
# these link options, asked for here, with only those input rules added, so
# every other section stays where the default puts it (and .text stays one
# section, as profilers and debuggers expect).  A linker that prints no
# script leaves the link as it is.
set(KV8_ORDER_DIR ${CMAKE_BINARY_DIR}/order)
set(KV8_LINK_SCRIPT_HEAD "")
set(KV8_LINK_SCRIPT_TAIL "")
if(NOT KV8_SANITIZE)
  file(WRITE ${KV8_ORDER_DIR}/probe.cpp "int main() { return 0; }\n")
  separate_arguments(kv8_extra UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} ${KV8_PROGRAM_LINK_OPTIONS} ${kv8_extra} -Wl,--verbose
            -o ${KV8_ORDER_DIR}/probe ${KV8_ORDER_DIR}/probe.cpp
    OUTPUT_VARIABLE kv8_verbose ERROR_QUIET RESULT_VARIABLE kv8_rc)
  # The script is printed between two lines of '=' signs; the rules go in
  # front of the first input rule of .text.
  string(REPEAT "=" 50 kv8_rule)
  string(APPEND kv8_rule "\n")
  set(kv8_anchor "    *(.text.unlikely .text.*_unlikely .text.unlikely.*)")
  string(FIND "${kv8_verbose}" "\n${kv8_rule}" kv8_first)
  if(kv8_rc EQUAL 0 AND NOT kv8_first EQUAL -1)
    string(LENGTH "\n${kv8_rule}" kv8_len)
    math(EXPR kv8_first "${kv8_first} + ${kv8_len}")
    string(SUBSTRING "${kv8_verbose}" ${kv8_first} -1 kv8_script)
    string(FIND "${kv8_script}" "${kv8_rule}" kv8_last)
    string(FIND "${kv8_script}" "${kv8_anchor}" kv8_at)
    if(NOT kv8_last EQUAL -1 AND NOT kv8_at EQUAL -1 AND kv8_at LESS kv8_last)
      string(SUBSTRING "${kv8_script}" 0 ${kv8_at} KV8_LINK_SCRIPT_HEAD)
      math(EXPR kv8_tail "${kv8_last} - ${kv8_at}")
      string(SUBSTRING "${kv8_script}" ${kv8_at} ${kv8_tail} KV8_LINK_SCRIPT_TAIL)
      add_compile_options(-ffunction-sections)
    endif()
  endif()
endif()

# kv8_code_order(PROGRAM): links the functions of cmake/order/PROGRAM.txt
# first, when the list exists and the linker's script could be had.
function(kv8_code_order name)
  set(list ${CMAKE_SOURCE_DIR}/cmake/order/${name}.txt)
  if(KV8_LINK_SCRIPT_HEAD STREQUAL "" OR NOT EXISTS ${list})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} fns REGEX "^[A-Za-z_.$][A-Za-z0-9_.$]*$")
  # A constructor or destructor is listed by its complete-object name, while
  # its code (and section) is the base-object one.  Parts the compiler
  # judged cold (and functions it put wholly there) follow the rest.
  set(text "")
  set(cold "")
  foreach(fn IN LISTS fns)
    string(REGEX REPLACE "C1([EI])" "C2\\1" alt "${fn}")
    string(REPLACE "D1E" "D2E" alt "${alt}")
    set(names ${fn})
    if(NOT alt STREQUAL fn)
      list(APPEND names ${alt})
    endif()
    foreach(n IN LISTS names)
      string(APPEND text "    *(.text.${n} .text.startup.${n} .text.hot.${n})\n")
      string(APPEND cold "    *(.text.unlikely.${n})\n")
    endforeach()
  endforeach()
  set(script ${KV8_ORDER_DIR}/${name}.ld)
  set(content "${KV8_LINK_SCRIPT_HEAD}${text}${cold}${KV8_LINK_SCRIPT_TAIL}")
  # Written only when it changes, so a new configure relinks nothing.
  set(old "")
  if(EXISTS ${script})
    file(READ ${script} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${script} "${content}")
  endif()
  target_link_options(${name} PRIVATE -Wl,-T,${script})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# kv8_library(NAME [SOURCES ...] [GLOB] [LIBS ...])
# With GLOB every .cpp of the current folder is a source, so several people can
# add modules to one library without editing its list.
function(kv8_library name)
  cmake_parse_arguments(A "GLOB" "" "SOURCES;LIBS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(A_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(APPEND srcs ${globbed})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY KV8_LIBRARIES ${name})
endfunction()

# kv8_program(NAME SOURCES ... [LIBS ...]): an executable of the toolchain,
# copied into the installation's bin directory after every link.
function(kv8_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE ${KV8_PROGRAM_LINK_OPTIONS})
  kv8_code_order(${name})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${KV8_BIN_DIR}/${name})
  set_property(GLOBAL APPEND PROPERTY KV8_PROGRAMS ${name})
endfunction()

# kv8_gtests(PREFIX LIBS ...): one GoogleTest executable per tests/*.cpp of the
# current folder, each registered with CTest.  Separate executables keep one
# broken test file from hiding the others.
function(kv8_gtests prefix)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(NOT KV8_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(base ${t} NAME_WE)
    set(exe ${prefix}_${base})
    add_executable(${exe} ${t})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${A_LIBS} kv8testsupport GTest::gtest GTest::gtest_main)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES
      ENVIRONMENT "KV8_TEST_SRCDIR=${CMAKE_CURRENT_SOURCE_DIR};KV8_INSTALL_BIN=${KV8_BIN_DIR}")
  endforeach()
endfunction()

# kv8_embed(OUTPUT_CPP INPUT SYMBOL): generate a .cpp holding the bytes of a
# data file as `const unsigned char SYMBOL[]` and `const unsigned SYMBOL_len`.
function(kv8_embed out in symbol)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${in} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${in}")
endfunction()
