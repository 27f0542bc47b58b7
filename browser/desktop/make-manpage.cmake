# Writes a manual page from a program's own usage text, so that "man" and
# "--help" never disagree. Called as
#   cmake -DPROGRAM=... -DARGS=... -DNAME=... -DSUMMARY=... -DDESCRIPTION=...
#         -DSEEALSO=... -DOUTPUT=... -P make-manpage.cmake
# The usage text may come on either stream and with any exit status (the
# fixer prints it on standard error and exits with -1).
separate_arguments(ARGS)
execute_process(COMMAND ${PROGRAM} ${ARGS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
set(usage "${out}${err}")
if(usage STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} printed no usage text (status ${rc})")
endif()
# roff: backslashes doubled, a line starting with a dot or quote protected.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
string(REPLACE "-" "\\-" usage "${usage}")
file(WRITE ${OUTPUT}
".TH ${NAME} 1 \"\" \"${NAME}\" \"User Commands\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH DESCRIPTION
${DESCRIPTION}
.SH USAGE
.nf
${usage}
.fi
.SH SEE ALSO
${SEEALSO}
")
