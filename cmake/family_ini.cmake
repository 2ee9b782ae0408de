# Builds the device database's family files from the per-device INI files.
#
#   cmake -DINI_DIR=<dir of per-device .ini files> -DOUT_DIR=<dat dir> -P family_ini.cmake
#
# A device without a file of its own is looked up in a family file of the
# data directory: "drover-18.ini" when its name, without a leading "vyk",
# begins with "18", else "drover.ini".  Each section of every per-device file
# is copied into the family file its name leads to, so a short name (16A87)
# finds its section ([VYK16A87]) by tail match.  The per-device files stay
# the only place the data is written.
#
# A file-wide ARCH (before a file's first section) gives every section of
# that file its architecture unless the section names its own; in a family
# file it would reach every device, so it is written into each section of
# the file that has no ARCH of its own.  Other file-wide entries have no
# equivalent in a shared file (the reader keeps them apart from a section's
# keys), so they stop the build instead of silently changing a device.

cmake_minimum_required(VERSION 3.20)

if(NOT INI_DIR OR NOT OUT_DIR)
  message(FATAL_ERROR "family_ini.cmake: INI_DIR and OUT_DIR must be given")
endif()

# The reader's white space and the key delimiters of a file-wide and of a
# section line.
string(ASCII 11 12 vtff)
set(white " \t\n${vtff}\r")
set(family_files drover.ini drover-18.ini)
set(out_drover.ini "")
set(out_drover-18.ini "")
set(names_drover.ini "")
set(names_drover-18.ini "")

# CMake lists split on ';' and treat '[', ']' and '\' specially: the lines
# travel through the list escaped and are restored before any test.
function(unescape out text)
  string(REPLACE "<kv8-semi>" ";" text "${text}")
  string(REPLACE "<kv8-lb>" "[" text "${text}")
  string(REPLACE "<kv8-rb>" "]" text "${text}")
  string(REPLACE "<kv8-bs>" "\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The family file a section name leads to (the lookup's rule).
function(family_of out name)
  string(REGEX REPLACE "^[vV][yY][kK]" "" rest "${name}")
  if(rest MATCHES "^18")
    set(${out} drover-18.ini PARENT_SCOPE)
  else()
    set(${out} drover.ini PARENT_SCOPE)
  endif()
endfunction()

# key and value of an entry line (leading white space already dropped), split
# as the reader splits it: in the file-wide part ':' also ends the key.
function(split_entry text delims key_out value_out)
  string(REGEX MATCH "^[${delims}]*([^${delims}]*)[:= \t\n]*([^:= \t\n]*)" m "${text}")
  set(${key_out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${value_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# Appends the section collected so far to its family file.
macro(flush_section)
  if(NOT sec_name STREQUAL "")
    family_of(fam "${sec_name}")
    string(TOUPPER "${sec_name}" upper)
    if(upper IN_LIST names_${fam})
      message(FATAL_ERROR "device ${sec_name} is described twice for ${fam} (${src})")
    endif()
    list(APPEND names_${fam} "${upper}")
    string(APPEND out_${fam} "\n# from ini/${base}\n${file_comments}${sec_header}\n")
    if(NOT sec_has_arch AND NOT file_arch STREQUAL "")
      string(APPEND out_${fam} "ARCH=${file_arch}\n")
    endif()
    string(APPEND out_${fam} "${sec_body}")
  endif()
  set(sec_name "")
endmacro()

file(GLOB ini_files LIST_DIRECTORIES false "${INI_DIR}/*.ini")
list(SORT ini_files)
foreach(src IN LISTS ini_files)
  get_filename_component(base "${src}" NAME)
  file(READ "${src}" content)
  string(REPLACE "\\" "<kv8-bs>" content "${content}")
  string(REPLACE ";" "<kv8-semi>" content "${content}")
  string(REPLACE "[" "<kv8-lb>" content "${content}")
  string(REPLACE "]" "<kv8-rb>" content "${content}")
  string(REGEX REPLACE "\n$" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")

  set(in_sections FALSE)
  set(file_arch "")
  set(file_comments "")
  set(sec_name "")
  set(lineno 0)
  foreach(escaped IN LISTS lines)
    math(EXPR lineno "${lineno} + 1")
    unescape(line "${escaped}")
    string(REGEX REPLACE "^[${white}]+" "" text "${line}")
    if(text MATCHES "^\\[")
      flush_section()
      set(in_sections TRUE)
      string(REGEX REPLACE "^[][]+" "" name "${text}")
      string(REGEX REPLACE "[][].*$" "" name "${name}")
      string(REGEX REPLACE "[${white}]+$" "" name "${name}")
      if(name STREQUAL "")
        message(FATAL_ERROR "section header without a name (${src}:${lineno})")
      endif()
      set(sec_name "${name}")
      set(sec_header "${line}")
      set(sec_body "")
      set(sec_has_arch FALSE)
    elseif(in_sections)
      string(APPEND sec_body "${line}\n")
      if(NOT text STREQUAL "" AND NOT text MATCHES "^#")
        split_entry("${text}" "= \t\n" key value)
        string(TOUPPER "${key}" key)
        if(key STREQUAL "ARCH")
          set(sec_has_arch TRUE)
        endif()
      endif()
    elseif(text STREQUAL "" OR text MATCHES "^#")
      if(NOT text STREQUAL "")
        string(APPEND file_comments "${line}\n")
      endif()
    else()
      split_entry("${text}" ":= \t\n" key value)
      string(TOUPPER "${key}" ukey)
      if(ukey STREQUAL "")
        # nothing but delimiters: the reader ignores such a line
      elseif(NOT ukey STREQUAL "ARCH")
        message(FATAL_ERROR "the file-wide entry ${key} cannot be carried into a family file; "
                            "write it inside the section (${src}:${lineno})")
      elseif(value STREQUAL "")
        message(FATAL_ERROR "file-wide ARCH without a value (${src}:${lineno})")
      elseif(NOT file_arch STREQUAL "")
        message(FATAL_ERROR "a second file-wide ARCH (${src}:${lineno})")
      else()
        set(file_arch "${value}")
      endif()
    endif()
  endforeach()
  flush_section()
endforeach()

# Each family file is written beside its final name and renamed, and only
# when its text changed, so a rebuild leaves an unchanged file alone.
file(MAKE_DIRECTORY "${OUT_DIR}")
foreach(fam IN LISTS family_files)
  set(text "# ${fam}: the devices of this family, generated from the per-device files\n")
  string(APPEND text "# of ini/ at build time.  Edit those files, not this one.\n")
  string(APPEND text "${out_${fam}}")
  set(dest "${OUT_DIR}/${fam}")
  if(EXISTS "${dest}")
    file(READ "${dest}" old)
    if(old STREQUAL text)
      file(TOUCH_NOCREATE "${dest}")
      continue()
    endif()
  endif()
  file(WRITE "${dest}.tmp" "${text}")
  file(RENAME "${dest}.tmp" "${dest}")
endforeach()
