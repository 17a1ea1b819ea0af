# The deliverable quillon-player-au: the executable that the bundle exporter
# copies into a player's Audio Unit bundle (NAME.component/Contents/MacOS/NAME).
omber_add_module(quillon-player-au
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuillonPlayerAU.cpp
  LIBS PluginsAU PluginsPluginFactory)
set_target_properties(quillon-player-au PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
omber_declare_layer(quillon-player-au library ${CMAKE_CURRENT_LIST_DIR}/)
