# export-player: the bundle exporter as a command-line tool (used by the run
# command, scripts/run.sh).
add_executable(export-player ${CMAKE_CURRENT_LIST_DIR}/export-player/main.cpp)
omber_link_libraries(export-player PRIVATE PluginsPlayer pfhostcommon)
set_target_properties(export-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
omber_declare_layer(export-player library ${CMAKE_CURRENT_LIST_DIR}/export-player/)
