# Builds the runtime libraries of the 12/14-bit family with the installed
# driver and librarian: vyk-intlib (the helper routines the code generator
# calls: arithmetic of every size, the 24-bit and 32-bit float core and its
# conversions) and vyk-stdlib (the C library functions of the headers), each
# for 24-bit and 32-bit doubles (-d24, -d32) and for size and speed (-sz,
# -sp), as the driver names them.  A library holds the intermediate code of
# its modules; the code generator takes from it what a program calls.
# doprnt.c and the EEPROM and enhanced-core support sources are compiled
# with each program instead (the driver picks them by the program's needs).
#   -DBIN_DIR=<family dir>/bin -DSRC_DIR=<family dir>/sources/c90
#   -DOUT_DIR=<family dir>/lib/c90 -DWORK_DIR=<scratch> -DSTAMP=<file>
foreach(var BIN_DIR SRC_DIR OUT_DIR WORK_DIR STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "runtime_libs.cmake: ${var} is not set")
  endif()
endforeach()

file(GLOB helpers RELATIVE ${SRC_DIR}/common ${SRC_DIR}/common/__*.c)
file(GLOB clib RELATIVE ${SRC_DIR}/common ${SRC_DIR}/common/[a-z]*.c)
list(REMOVE_ITEM helpers __strtoxl.c)
list(APPEND clib __strtoxl.c)
list(REMOVE_ITEM clib doprnt.c)
list(SORT helpers)
list(SORT clib)

file(MAKE_DIRECTORY ${OUT_DIR})
foreach(dbl 24 32)
  foreach(opt sz sp)
    if(opt STREQUAL "sz")
      set(optword space)
    else()
      set(optword speed)
    endif()
    foreach(lib intlib stdlib)
      if(lib STREQUAL "intlib")
        set(sources ${helpers})
      else()
        set(sources ${clib})
      endif()
      set(dir ${WORK_DIR}/${lib}-d${dbl}-${opt})
      file(REMOVE_RECURSE ${dir})
      file(MAKE_DIRECTORY ${dir})
      set(inputs "")
      set(modules "")
      foreach(src IN LISTS sources)
        list(APPEND inputs ${SRC_DIR}/common/${src})
        string(REGEX REPLACE "\\.c$" ".syntan" module ${src})
        list(APPEND modules ${module})
      endforeach()
      execute_process(
        COMMAND ${BIN_DIR}/drover --chip=16A87 --pass1 --double=${dbl} --opt=${optword} -q -I${SRC_DIR}/common
                ${inputs}
        WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "runtime_libs.cmake: vyk-${lib}-d${dbl}-${opt} does not compile:\n${out}")
      endif()
      # Written beside and renamed; the librarian scrambles the bodies of a
      # library whose name ends in .lpp, so the new one's name does too.
      set(target ${OUT_DIR}/vyk-${lib}-d${dbl}-${opt}.lpp)
      set(fresh ${OUT_DIR}/vyk-${lib}-d${dbl}-${opt}.new.lpp)
      file(REMOVE ${fresh})
      execute_process(COMMAND ${BIN_DIR}/shelver r ${fresh} ${modules}
                      WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "runtime_libs.cmake: the librarian could not write ${target}:\n${out}")
      endif()
      file(RENAME ${fresh} ${target})
    endforeach()
  endforeach()
endforeach()
file(WRITE ${STAMP} "")
