# Exports the example player project as an Audio Unit bundle and validates it
# with au-host with blocks of 32 to 4096 samples, at the sample rate RATE
# (without it at 44.1, 48 and 96 kHz) (run by CTest: cmake -DEXPORTER=...
# -DHOST=... -DPLAYER=... -DPROJECT=... -DBUNDLE=... [-DRATE=...]
# -P ValidateExample.cmake).
execute_process(COMMAND ${EXPORTER} --project ${PROJECT} --executable ${PLAYER} ${BUNDLE}
  RESULT_VARIABLE exported)
if(NOT exported EQUAL 0)
  message(FATAL_ERROR "the export of ${PROJECT} to ${BUNDLE} failed")
endif()
set(rates)
if(DEFINED RATE)
  set(rates --validate-rates ${RATE})
endif()
execute_process(COMMAND ${HOST} ${BUNDLE} --validate -q ${rates} RESULT_VARIABLE validated)
if(NOT validated EQUAL 0)
  message(FATAL_ERROR "au-host did not validate ${BUNDLE} (${rates})")
endif()
