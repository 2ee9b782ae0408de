# Writes the installation's device support file from the bundled device
# database, so the device lists of the GCC-style drivers and the database
# cannot disagree.
#
#   cmake -DINI_DIR=<dir of per-device .ini files> -DOUT=<deviceSupport.xml> -P device_support.cmake
#
# Every section of a per-device file names one device.  The devices are
# grouped by line (12/14-bit, 18-series); each device is one element whose
# attribute is its name, which is what the drivers read.
cmake_minimum_required(VERSION 3.20)
if(NOT INI_DIR OR NOT OUT)
  message(FATAL_ERROR "device_support.cmake: INI_DIR and OUT must be given")
endif()

file(GLOB inis ${INI_DIR}/*.ini)
list(SORT inis)
set(mid "")
set(high "")
foreach(ini IN LISTS inis)
  file(STRINGS ${ini} sections REGEX "^[ \t]*\\[[^]]+\\]")
  foreach(line IN LISTS sections)
    string(REGEX REPLACE "^[ \t]*\\[([^]]+)\\].*" "\\1" name "${line}")
    string(STRIP "${name}" name)
    if(NOT name MATCHES "^[A-Za-z0-9_]+$")
      message(FATAL_ERROR "${ini}: device name \"${name}\" cannot be written to deviceSupport.xml")
    endif()
    string(REGEX REPLACE "^[vV][yY][kK]" "" rest "${name}")
    if(rest MATCHES "^18")
      string(APPEND high "    <device name=\"${name}\"/>\n")
    else()
      string(APPEND mid "    <device name=\"${name}\"/>\n")
    endif()
  endforeach()
endforeach()

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<deviceSupport>\n")
string(APPEND xml "  <line name=\"VYK10/12/14/16\">\n${mid}  </line>\n")
string(APPEND xml "  <line name=\"VYK18\">\n${high}  </line>\n")
string(APPEND xml "</deviceSupport>\n")
file(WRITE ${OUT}.new "${xml}")
file(RENAME ${OUT}.new ${OUT})
