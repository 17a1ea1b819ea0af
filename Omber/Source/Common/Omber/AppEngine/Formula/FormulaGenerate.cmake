# Runs the ANTLR 3 tool on the formula grammar (cmake -P). The Debian build of
# the tool prints template warnings that do not affect the generated code;
# they are filtered out so that real diagnostics stay visible.
file(MAKE_DIRECTORY ${OUTPUT_DIR})
execute_process(
  COMMAND ${ANTLR3_TOOL} -fo ${OUTPUT_DIR} ${GRAMMAR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(REGEX REPLACE "warning\\(24\\): +template error:[^\n]*\n?" "" err "${err}")
if(out)
  message("${out}")
endif()
if(err)
  message("${err}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "antlr3 failed on ${GRAMMAR}")
endif()
