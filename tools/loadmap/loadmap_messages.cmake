# Runs loadmap on a table of broken map files and compares what it prints,
# byte for byte, with the message the program shows for each.
#   cmake -DLOADMAP=<tool> -DWORK=<scratch folder> -DSOURCE=<tree> -P loadmap_messages.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/dirmap.xml")
file(WRITE "${WORK}/wrong_root.xml" "<?xml version=\"1.0\"?>\n<town name=\"X\"/>\n")
file(WRITE "${WORK}/place_root.xml" "<?xml version=\"1.0\"?>\n<place name=\"X\"/>\n")
file(WRITE "${WORK}/unclosed.xml" "<?xml version=\"1.0\"?>\n<city name=\"X\">\n")
file(WRITE "${WORK}/empty.xml" "")
file(WRITE "${WORK}/subnode.xml" "<?xml version=\"1.0\"?>\n<city name=\"X\"><bogus/></city>\n")
set(root_text "Could not process the xml-file. Check whether the root xml tag is correct.")

# Each case: file (in WORK unless absolute), then the expected output.
set(cases
  "wrong_root.xml" "${root_text}\n"
  "place_root.xml" "${root_text}\n"
  "unclosed.xml" "Line 3, column 1: no element found\n"
  "empty.xml" "Line 1, column 1: no element found\n"
  "subnode.xml" "subnode.xml: Unknown subnode <bogus>\n"
  "dirmap.xml" "Map file not found! Could not load ${WORK}/dirmap.xml\n"
  "missing.xml" "Map file not found! Could not load ${WORK}/missing.xml\n"
  "${SOURCE}/maploader/fuzz/corpus/self_link.xml" "self_link.xml: Unacceptable link: Line: 'L', src: 'A', dest: 'A'\n")

set(failures "")
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} name)
  list(GET cases ${j} expected)
  if(IS_ABSOLUTE "${name}")
    set(path "${name}")
  else()
    set(path "${WORK}/${name}")
  endif()
  execute_process(COMMAND "${LOADMAP}" "${path}" OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT out STREQUAL expected OR NOT status EQUAL 1 OR NOT err STREQUAL "")
    string(APPEND failures "${name}: status ${status}, printed [${out}], error output [${err}], expected [${expected}]\n")
  endif()
endforeach()

# Several files in one run: each message on its own, in order.
execute_process(COMMAND "${LOADMAP}" "${WORK}/wrong_root.xml" "${WORK}/subnode.xml"
  OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT out STREQUAL "${root_text}\nsubnode.xml: Unknown subnode <bogus>\n" OR NOT status EQUAL 1)
  string(APPEND failures "two files: status ${status}, printed [${out}]\n")
endif()

file(REMOVE_RECURSE "${WORK}")
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "loadmap messages differ:\n${failures}")
endif()
