# Exports the example player project as an Audio Unit bundle and validates it
# with au-host at 44.1, 48 and 96 kHz with blocks of 32 to 4096 samples
# (run by CTest: cmake -DEXPORTER=... -DHOST=... -DPLAYER=... -DPROJECT=...
# -DBUNDLE=... -P ValidateExample.cmake).
execute_process(COMMAND ${EXPORTER} --project ${PROJECT} --executable ${PLAYER} ${BUNDLE}
  RESULT_VARIABLE exported)
if(NOT exported EQUAL 0)
  message(FATAL_ERROR "the export of ${PROJECT} to ${BUNDLE} failed")
endif()
execute_process(COMMAND ${HOST} ${BUNDLE} --validate -q RESULT_VARIABLE validated)
if(NOT validated EQUAL 0)
  message(FATAL_ERROR "au-host did not validate ${BUNDLE}")
endif()
