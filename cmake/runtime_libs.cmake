# Writes the runtime libraries of the 12/14-bit family into the
# installation's lib/c90 directory: vyk-intlib and vyk-stdlib, each for
# 24-bit and 32-bit doubles (-d24, -d32) and for size and speed (-sz, -sp),
# as the driver names them.  The libraries hold the intermediate code of
# the runtime's modules; until the runtime's sources are compiled into them
# each is an empty library, which the code generator reads as one with no
# modules.
#   -DSHELVER=<librarian> -DOUT_DIR=<family dir>/lib/c90 -DSTAMP=<file>
foreach(var SHELVER OUT_DIR STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "runtime_libs.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(base vyk-intlib vyk-stdlib)
  foreach(dbl d24 d32)
    foreach(opt sz sp)
      set(lib ${OUT_DIR}/${base}-${dbl}-${opt}.lpp)
      file(REMOVE ${lib})
      execute_process(COMMAND ${SHELVER} r ${lib} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "runtime_libs.cmake: the librarian could not write ${lib}")
      endif()
    endforeach()
  endforeach()
endforeach()
file(WRITE ${STAMP} "")
