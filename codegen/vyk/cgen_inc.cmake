# Writes <device>.cgen.inc for every device INI file of INI_DIR into
# OUT_DIR: the device's special-function registers as assembler equates
# (one "NAME equ 0xADDR" line per SFR= entry, in the file's order), which
# the assembly head of the code generator includes.  A register named
# like an assembler keyword (KEYWORDS, the keyword table; its lookup
# ignores case) cannot be an EQU symbol: it becomes a comment.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/read_asm_keywords.cmake)
kv8_read_asm_keywords("${KEYWORDS}" asm_keywords)
file(MAKE_DIRECTORY ${OUT_DIR})
file(GLOB inis ${INI_DIR}/*.ini)
foreach(ini IN LISTS inis)
  get_filename_component(dev ${ini} NAME_WE)
  file(STRINGS ${ini} lines)
  set(name "")
  set(body "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\\[([A-Za-z0-9_]+)\\]")
      set(name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^SFR=([A-Za-z0-9_]+),([0-9A-Fa-f]+)")
      string(TOUPPER "${CMAKE_MATCH_2}" addr)
      string(TOLOWER "${CMAKE_MATCH_1}" lname)
      if(lname IN_LIST asm_keywords)
        string(APPEND body "; ${CMAKE_MATCH_1} (0x${addr}) is an assembler keyword\n")
      else()
        string(APPEND body "${CMAKE_MATCH_1} equ 0x${addr}\n")
        # The generated code spells the core registers in lower case.
        if(NOT lname STREQUAL CMAKE_MATCH_1)
          string(APPEND body "${lname} equ 0x${addr}\n")
        endif()
        # and the program counter's low byte as pc.
        if(lname STREQUAL "pcl")
          string(APPEND body "pc equ 0x${addr}\n")
        endif()
      endif()
    endif()
  endforeach()
  set(text "; Special-function registers of the ${name}, for the code generator's output.\n${body}")
  set(out ${OUT_DIR}/${dev}.cgen.inc)
  file(WRITE ${out} "${text}")
endforeach()
