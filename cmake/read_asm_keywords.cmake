# kv8_read_asm_keywords(<keyword table> <list variable>): the words of the
# assembler's keyword table, lower case (its lookup ignores case), for the
# scripts that must not write a keyword as an EQU symbol.
function(kv8_read_asm_keywords table out)
  file(STRINGS "${table}" kw_lines)
  set(words "")
  foreach(line IN LISTS kw_lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX MATCH "^[^ \t]+" word "${line}")
    string(TOLOWER "${word}" word)
    list(APPEND words "${word}")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()
