# Turns the text of one command (packaging/man/COMMAND.txt) into its help header and
# its manual page. Run as
#   cmake -DSOURCE=... -DCOMMAND=... -DVERSION=... -DHEADER=... -DMAN=... -P CommandDoc.cmake
#
# The text is what --help prints, as it stands. Its layout:
#   COMMAND - SUMMARY       the first line
#   SECTION                 a line of capitals and spaces at the left margin
#     text                  paragraph text, indented two spaces
#     TERM                  a line indented two spaces that is followed by lines
#         description       indented six spaces: one entry of a list
#                           an empty line ends a paragraph or a list
#           literal         a line indented eight spaces (under a description) is
#                           set as it stands, not filled (an example)
# In SYNOPSIS every line stays a line of its own. In terms and synopsis lines the first
# word and the options are set in bold, words in capitals (placeholders) in italics.

foreach(var SOURCE COMMAND VERSION HEADER MAN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CommandDoc.cmake: ${var} is not set")
  endif()
endforeach()

file(READ ${SOURCE} text)
string(REPLACE "\r" "" text "${text}")
if(text MATCHES "\\)zvdoc\"")
  message(FATAL_ERROR "${SOURCE}: the text must not contain )zvdoc\"")
endif()

# Text for troff: backslashes first, then a leading dot or quote is kept literal.
function(zv_troff_text out line)
  string(REPLACE "\\" "\\e" line "${line}")
  if(line MATCHES "^[.']")
    set(line "\\&${line}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# A term or synopsis line: first word and options bold, placeholders italic.
function(zv_troff_term out line)
  zv_troff_text(line "${line}")
  string(REGEX MATCH "^[^ -][^ ]*" first "${line}")
  string(LENGTH "${first}" n)
  string(SUBSTRING "${line}" ${n} -1 rest)
  set(rest " ${rest}")
  string(REGEX REPLACE "([ [|])(--?[a-z0-9][a-z0-9-]*)" "\\1\\\\fB\\2\\\\fR" rest "${rest}")
  string(REGEX REPLACE "([ [|])([A-Z][A-Z0-9_]+)" "\\1\\\\fI\\2\\\\fR" rest "${rest}")
  string(SUBSTRING "${rest}" 1 -1 rest)
  if(n GREATER 0)
    set(line "\\fB${first}\\fR${rest}")
  else()
    set(line "${rest}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Every hyphen of a manual page is a minus sign, so options can be copied from it.
function(zv_minus out line)
  string(REPLACE "-" "\\-" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# Splits the text into lines without CMake lists (a line may hold ; [ or ]).
set(lines_left "${text}")
set(line_count 0)
while(NOT lines_left STREQUAL "")
  string(FIND "${lines_left}" "\n" nl)
  if(nl EQUAL -1)
    set(line "${lines_left}")
    set(lines_left "")
  else()
    string(SUBSTRING "${lines_left}" 0 ${nl} line)
    math(EXPR nl "${nl} + 1")
    string(SUBSTRING "${lines_left}" ${nl} -1 lines_left)
  endif()
  set(line_${line_count} "${line}")
  math(EXPR line_count "${line_count} + 1")
endwhile()

if(line_count EQUAL 0 OR NOT line_0 MATCHES "^${COMMAND} - ")
  message(FATAL_ERROR "${SOURCE}: the first line must be \"${COMMAND} - SUMMARY\"")
endif()

string(TOUPPER "${COMMAND}" title)
zv_minus(title "${title}")
zv_troff_text(name_line "${line_0}")
zv_minus(name_line "${name_line}")
set(man ".TH ${title} 1 \"\" \"zuVuri ${VERSION}\" \"User Commands\"\n.SH NAME\n${name_line}\n")
set(section "")
set(synopsis "")
set(at_break TRUE)  # no paragraph break is needed before the next text

math(EXPR last "${line_count} - 1")
foreach(i RANGE 1 ${last})
  set(line "${line_${i}}")
  math(EXPR next "${i} + 1")
  set(next_line "")
  if(next LESS line_count)
    set(next_line "${line_${next}}")
  endif()
  if(line MATCHES "^[A-Z][A-Z ]*$")
    string(REGEX REPLACE "\\.PP\n$" "" man "${man}")
    set(section "${line}")
    string(APPEND man ".SH \"${line}\"\n")
    set(at_break TRUE)
  elseif(line MATCHES "^ *$")
    if(NOT at_break)
      string(APPEND man ".PP\n")
      set(at_break TRUE)
    endif()
  elseif(section STREQUAL "SYNOPSIS" AND line MATCHES "^  [^ ]")
    string(SUBSTRING "${line}" 2 -1 body)
    string(APPEND synopsis "${body}\n")
    zv_troff_term(body "${body}")
    zv_minus(body "${body}")
    string(APPEND man "${body}\n.br\n")
    set(at_break FALSE)
  elseif(line MATCHES "^  [^ ]" AND next_line MATCHES "^      [^ ]")
    string(SUBSTRING "${line}" 2 -1 body)
    zv_troff_term(body "${body}")
    zv_minus(body "${body}")
    string(APPEND man ".TP\n${body}\n")
    set(at_break FALSE)
  elseif(line MATCHES "^        [^ ]")
    string(SUBSTRING "${line}" 8 -1 body)
    zv_troff_text(body "${body}")
    zv_minus(body "${body}")
    string(APPEND man ".nf\n${body}\n.fi\n")
    set(at_break FALSE)
  elseif(line MATCHES "^ +[^ ]")
    string(STRIP "${line}" body)
    zv_troff_text(body "${body}")
    zv_minus(body "${body}")
    string(APPEND man "${body}\n")
    set(at_break FALSE)
  else()
    message(FATAL_ERROR "${SOURCE}:${next}: text must be indented (or be a SECTION line)")
  endif()
endforeach()

if(synopsis STREQUAL "")
  message(FATAL_ERROR "${SOURCE}: there is no SYNOPSIS")
endif()

get_filename_component(source_name ${SOURCE} NAME)
file(WRITE ${HEADER}
  "// Generated from packaging/man/${source_name}: the help text of ${COMMAND}.\n"
  "#pragma once\n"
  "inline constexpr char kCommandHelp[] = R\"zvdoc(${text})zvdoc\";\n"
  "inline constexpr char kCommandSynopsis[] = R\"zvdoc(${synopsis})zvdoc\";\n")

file(WRITE ${MAN} "${man}")
# The manual page as Debian wants it: the best compression, no name or time stamp.
execute_process(COMMAND gzip -9nc ${MAN} OUTPUT_FILE ${MAN}.gz RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip of ${MAN} failed: ${gzip_status}")
endif()
