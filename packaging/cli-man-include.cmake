# Writes the help2man include file of kwxutil-cli: the hand-written sections
# (STATIC) with the help of every subcommand the program lists, as the program
# prints it, in place of the line @SUBCOMMAND_HELP@.
#
#   cmake -DCLI=<kwxutil-cli> -DSTATIC=<kwxutil-cli.h2m> -DOUTPUT=<file> -P cli-man-include.cmake

foreach(variable CLI STATIC OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "cli-man-include.cmake needs -D${variable}=...")
  endif()
endforeach()

function(program_help out)
  execute_process(COMMAND ${CLI} ${ARGN} --help
                  OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} --help failed (${status})")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

# Text as roff shows it unchanged in a no-fill block: backslashes and minus
# signs escaped, lines that would read as requests guarded.
function(roff_literal out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

program_help(overview)
string(REGEX MATCH "\nSubcommands:\n.*" listing "${overview}")
if(NOT listing)
  message(FATAL_ERROR "${CLI} --help lists no subcommands")
endif()
string(REGEX MATCHALL "\n  [a-z][a-z-]*" names "${listing}")

set(subcommands "")
# One subcommand's help as filled roff, which the page wraps at its width: the
# usage line kept as it is, each option a tagged paragraph (.TP) with its
# description below the option.
function(roff_help out text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(roff "")
  foreach(line IN LISTS lines)
    roff_literal(line "${line}")
    if(line STREQUAL "")
      continue()
    elseif(line MATCHES "^   +([^ ].*)$")
      # A description the help put on a line of its own, under its option.
      string(APPEND roff "${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  ([^ ]+( [^ ]+)*)  +(.*)$")
      string(APPEND roff ".TP\n\\fB${CMAKE_MATCH_1}\\fR\n${CMAKE_MATCH_3}\n")
    elseif(line MATCHES "^  ([^ ].*)$")
      string(APPEND roff ".TP\n\\fB${CMAKE_MATCH_1}\\fR\n")
    elseif(line MATCHES "^Usage: ")
      string(APPEND roff ".PP\n.nf\n${line}\n.fi\n")
    else()
      string(APPEND roff ".PP\n${line}\n")
    endif()
  endforeach()
  set(${out} "${roff}" PARENT_SCOPE)
endfunction()

foreach(name ${names})
  string(STRIP "${name}" name)
  program_help(help ${name})
  string(STRIP "${help}" help)
  roff_help(help "${help}")
  roff_literal(title "${name}")
  string(APPEND subcommands ".SS ${title}\n${help}")
endforeach()

file(READ ${STATIC} text)
string(FIND "${text}" "@SUBCOMMAND_HELP@" at)
if(at LESS 0)
  message(FATAL_ERROR "${STATIC} has no line @SUBCOMMAND_HELP@")
endif()
string(REPLACE "@SUBCOMMAND_HELP@\n" "${subcommands}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
