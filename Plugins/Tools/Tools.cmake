# export-player: the bundle exporter as a command-line tool (used by the run
# command, scripts/run.sh).
add_executable(export-player ${CMAKE_CURRENT_LIST_DIR}/export-player/main.cpp)
omber_link_libraries(export-player PRIVATE PluginsPlayer pfhostcommon)
set_target_properties(export-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
omber_declare_layer(export-player library ${CMAKE_CURRENT_LIST_DIR}/export-player/)

# The example player project, exported as an Audio Unit bundle, validates in
# the stand-in host.
add_test(NAME AUExamplePlayerValidation COMMAND ${CMAKE_COMMAND}
  -DEXPORTER=$<TARGET_FILE:export-player> -DHOST=$<TARGET_FILE:au-host>
  -DPLAYER=$<TARGET_FILE:quillon-player-au> -DPROJECT=${CMAKE_SOURCE_DIR}/Plugins/Projects/StereoFilter
  -DBUNDLE=${CMAKE_BINARY_DIR}/test-bundles/StereoFilter.component
  -P ${CMAKE_CURRENT_LIST_DIR}/ValidateExample.cmake)
set_tests_properties(AUExamplePlayerValidation PROPERTIES TIMEOUT 300 ENVIRONMENT "PF_BACKEND=null")
