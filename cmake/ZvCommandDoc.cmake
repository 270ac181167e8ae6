# zv_command_doc(COMMAND): one text per command, packaging/man/COMMAND.txt, is both
# the command's --help (compiled in through the header command_doc/COMMAND.h, which
# defines kCommandHelp and kCommandSynopsis) and its manual page man/COMMAND.1(.gz) in
# the build folder. The format of the text is described in cmake/CommandDoc.cmake.
function(zv_command_doc command)
  set(source ${PROJECT_SOURCE_DIR}/packaging/man/${command}.txt)
  set(script ${PROJECT_SOURCE_DIR}/cmake/CommandDoc.cmake)
  set(header ${PROJECT_BINARY_DIR}/generated/command_doc/${command}.h)
  set(man ${PROJECT_BINARY_DIR}/man/${command}.1)
  add_custom_command(OUTPUT ${header} ${man} ${man}.gz
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DCOMMAND=${command} -DVERSION=${PROJECT_VERSION}
            -DHEADER=${header} -DMAN=${man} -P ${script}
    DEPENDS ${source} ${script}
    COMMENT "Help text and manual page of ${command}"
    VERBATIM)
  target_sources(${command} PRIVATE ${header} ${man}.gz)
  target_include_directories(${command} PRIVATE ${PROJECT_BINARY_DIR}/generated)
  set_property(TARGET ${command} PROPERTY ZV_MAN_PAGE ${man}.gz)
endfunction()

# zv_gzip_file(SOURCE OUTPUT): OUTPUT is SOURCE compressed as Debian wants it: the best
# compression, and no name or time stamp in the header, so the same text always gives
# the same bytes.
function(zv_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${source} ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
