# Runs the game program's --help and writes it as a C++ header for the launcher. The program is
# started through a link whose path marks where the text names the program, which the launcher
# replaces with the name it was itself started by.
get_filename_component(work ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${work}/help-capture)
set(marker ${work}/help-capture/discrail)
file(REMOVE ${marker})
file(CREATE_LINK ${GAME} ${marker} SYMBOLIC)
# A sanitizer build reports the process's leftovers at exit; a help text is not the place.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${marker} --help OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GAME} --help failed (${rc}): ${err}")
endif()
string(FIND "${text}" ")discrail_help\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the help text holds the header's closing delimiter")
endif()
file(WRITE ${OUT} "#pragma once\n// Made by app/launcher/CaptureHelp.cmake from `discrail-game --help`.\n"
     "inline constexpr const char* kDiscRailHelpProgram = \"${marker}\";\n"
     "inline constexpr const char* kDiscRailHelp = R\"discrail_help(${text})discrail_help\";\n")
