# export-player: the bundle exporter as a command-line tool (used by the run
# command, scripts/run.sh).
add_executable(export-player ${CMAKE_CURRENT_LIST_DIR}/export-player/main.cpp)
omber_link_libraries(export-player PRIVATE PluginsPlayer pfhostcommon)
set_target_properties(export-player PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
omber_declare_layer(export-player library ${CMAKE_CURRENT_LIST_DIR}/export-player/)

# The example player project, exported as an Audio Unit bundle, validates in
# the stand-in host: one test per sample rate (a bundle each), run side by side.
foreach(rate 44100 48000 96000)
  add_test(NAME AUExamplePlayerValidation.${rate} COMMAND ${CMAKE_COMMAND}
    -DEXPORTER=$<TARGET_FILE:export-player> -DHOST=$<TARGET_FILE:au-host>
    -DPLAYER=$<TARGET_FILE:quillon-player-au> -DPROJECT=${CMAKE_SOURCE_DIR}/Plugins/Projects/StereoFilter
    -DBUNDLE=${CMAKE_BINARY_DIR}/test-bundles/StereoFilter-${rate}.component -DRATE=${rate}
    -P ${CMAKE_CURRENT_LIST_DIR}/ValidateExample.cmake)
  set_tests_properties(AUExamplePlayerValidation.${rate} PROPERTIES TIMEOUT 300 ENVIRONMENT "PF_BACKEND=null")
endforeach()

# The example project rendered from one input through the stand-in AU host
# and the stand-in AAX host gives the same audio.
omber_add_test_binary(PlayerFormatsTests ${CMAKE_CURRENT_LIST_DIR}/tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerFormatsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/PlayerEditorSnapshotTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DamagedPluginTest.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/ExportPlayerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HostedPluginCrashTest.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/HostPaceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HostOutputPlacesTest.cpp
  LIBS pfhostcommon
  # Each of these tests exports whole bundles (hundreds of MB each in a
  # sanitized build) into its temporary folder: the test command's resource
  # file lets only a few hold their bundles at once, whatever the number of
  # parallel jobs, so that a machine with many cores does not fill its disk.
  PROPERTIES RESOURCE_GROUPS bundle_disk:1)
# The probe that a test preloads into au-host: a ballast of touched memory and a thread at an
# audio pace, as a host in use has.
add_library(HostPaceProbe MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/probe/HostPaceProbe.cpp)
target_link_libraries(HostPaceProbe PRIVATE Threads::Threads)
omber_declare_layer(HostPaceProbe test ${CMAKE_CURRENT_LIST_DIR}/tests/probe/)
# A native DSP script that changes the working folder while it loads ("ChangeFolder.bin").
add_library(ChangeFolderScript MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/fixtures/native/ChangeFolder.c)
set_target_properties(ChangeFolderScript PROPERTIES PREFIX "" OUTPUT_NAME ChangeFolder SUFFIX ".bin"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-scripts C_VISIBILITY_PRESET hidden)
target_include_directories(ChangeFolderScript PRIVATE ${CMAKE_SOURCE_DIR})
add_dependencies(PlayerFormatsTests export-player au-host aax-host quillon-player-au quillon-player-aax
  quillon-player-aax-data PfTestVst2 HostPaceProbe PfTrialModules ChangeFolderScript)
target_compile_definitions(PlayerFormatsTests PRIVATE
  TRIAL_MODULES="${CMAKE_BINARY_DIR}/TestPlugins/trial"
  EXPORT_PLAYER_TOOL="$<TARGET_FILE:export-player>"
  AU_HOST_TOOL="$<TARGET_FILE:au-host>"
  AAX_HOST_TOOL="$<TARGET_FILE:aax-host>"
  AU_PLAYER_MODULE="$<TARGET_FILE:quillon-player-au>"
  AAX_PLAYER_PLUGIN="$<TARGET_FILE:quillon-player-aax>"
  OMBER_TEST_VST2_PLUGIN="$<TARGET_FILE:PfTestVst2>"
  HOST_PACE_PROBE="$<TARGET_FILE:HostPaceProbe>"
  CHANGE_FOLDER_SCRIPT="$<TARGET_FILE:ChangeFolderScript>"
  PLAYER_PROJECT="${CMAKE_SOURCE_DIR}/Plugins/Projects/StereoFilter")

# The same editor on a real display: a drag on the Gain knob through XTest. The test needs a
# display (the test command starts Xvfb), carries the label "display" and takes the X pointer's
# lock.
add_executable(PlayerEditorDisplayTests ${CMAKE_CURRENT_LIST_DIR}/tests/display/PlayerEditorDisplayTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/display/ExampleEditorUseDisplayTest.cpp)
omber_link_libraries(PlayerEditorDisplayTests PRIVATE pfhostcommon PlatformTestSupport GTest::gtest
  GTest::gtest_main)
# X11 and XTest (libx11-dev, libxtst-dev), as the GTK backend's tests use them.
target_link_libraries(PlayerEditorDisplayTests PRIVATE X11 Xtst)
add_dependencies(PlayerEditorDisplayTests export-player au-host aax-host quillon-player-au quillon-player-aax
  quillon-player-aax-data pfgtk PfTestVst2)
target_compile_definitions(PlayerEditorDisplayTests PRIVATE
  OMBER_TEST_VST2_PLUGIN="$<TARGET_FILE:PfTestVst2>"
  EXPORT_PLAYER_TOOL="$<TARGET_FILE:export-player>"
  AU_HOST_TOOL="$<TARGET_FILE:au-host>"
  AAX_HOST_TOOL="$<TARGET_FILE:aax-host>"
  AU_PLAYER_MODULE="$<TARGET_FILE:quillon-player-au>"
  AAX_PLAYER_PLUGIN="$<TARGET_FILE:quillon-player-aax>"
  PLAYER_PROJECT="${CMAKE_SOURCE_DIR}/Plugins/Projects/StereoFilter")
omber_declare_layer(PlayerEditorDisplayTests test ${CMAKE_CURRENT_LIST_DIR}/tests/display/)
gtest_discover_tests(PlayerEditorDisplayTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 120 LABELS display RESOURCE_LOCK x_pointer ENVIRONMENT PF_BACKEND=gtk)

# The example's hosting skin as an editor on a real display: the slot menu, the GTK file chooser,
# a Debian VST 2 plug-in and a VST3 bundle loaded, their editors, the impulse capture, the
# unload. Label "display"; takes the X pointer's lock. GTK, X11 and XTest come from
# Plugins/CMakeLists.txt (pkg-config cannot run in this deferred file).
add_executable(HostingSkinDisplayTests ${CMAKE_CURRENT_LIST_DIR}/tests/hosting/HostingSkinDisplayTest.cpp)
omber_link_libraries(HostingSkinDisplayTests PRIVATE OmberAudioPluginGUI OmberAudioPluginTesting
  OmberTestSupport PlatformGtkTestSupport PkgConfig::OMBER_HOSTING_GTK GTest::gtest GTest::gtest_main)
add_dependencies(HostingSkinDisplayTests pfgtk)
target_compile_definitions(HostingSkinDisplayTests PRIVATE
  PLAYER_PROJECT="${CMAKE_SOURCE_DIR}/Plugins/Projects/StereoFilter")
omber_declare_layer(HostingSkinDisplayTests test ${CMAKE_CURRENT_LIST_DIR}/tests/hosting/)
gtest_discover_tests(HostingSkinDisplayTests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES TIMEOUT 120 LABELS display RESOURCE_LOCK x_pointer ENVIRONMENT PF_BACKEND=gtk)
