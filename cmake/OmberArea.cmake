# Helpers that every area of the tree uses to declare its library and its tests.
#
# omber_add_area(<target> DIRS <dir>... [DEPS <target>...] [PRIVATE_DEPS <lib>...]
#                [TEST_DEPS <target>...] [TEST_LIB <target>])
#   One static library built from the *.cpp files directly inside each listed
#   folder (relative to the calling CMakeLists.txt). Each folder's tests/ holds
#   *.cpp test sources that become one test binary <folder>Tests, registered
#   with CTest. A folder's tests/fixtures/ path is passed to its tests as the
#   macro OMBER_FIXTURES_DIR. The test binary links <target> (or TEST_LIB in
#   its place: the foundation's libraries have their tests link the whole
#   foundation, which the test support links too, so that no library of it
#   stands twice on a link line, whole, before and after the ones it needs).
#
# The framework's headers are included as <Omber/<Namespace>/<File>.h>, the
# platform layers as <Platform/<Layer>/<File>.h>.
#
# Area libraries are always linked whole (WHOLE_ARCHIVE): their source files
# register type records and object factories from static initialisers that
# nothing else references, and a plain static link would drop them. Link them
# with omber_link_libraries() (or as DEPS of an area) and never plainly: CMake
# refuses a library linked both with and without the feature.
#
# omber_link_libraries(<target> <PUBLIC|PRIVATE|INTERFACE> <lib>...)
#   target_link_libraries() that links our own static libraries whole.
function(omber_link_libraries TARGET SCOPE)
  set(libs)
  foreach(lib IN LISTS ARGN)
    set(whole FALSE)
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
        set(whole TRUE)
      endif()
    endif()
    if(whole)
      list(APPEND libs "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    else()
      list(APPEND libs ${lib})
    endif()
  endforeach()
  target_link_libraries(${TARGET} ${SCOPE} ${libs})
endfunction()

# Framework code is linked into plug-in modules; without GNU unique symbols
# the function-local statics of templates (factories, records, singletons)
# stay private to each module instead of being merged across the process.
set(OMBER_NO_GNU_UNIQUE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

set(OMBER_INCLUDE_ROOT ${CMAKE_SOURCE_DIR}/Omber/Source/Common)

# omber_declare_layer(<target> <library|test|support|group> <path prefix>...)
#   Declares which files a target owns for the layer check: every file whose
#   path starts with one of the prefixes (absolute, or relative to the source
#   root; a folder ends with "/"), the longest prefix deciding. A group owns
#   no files: it is a name for the libraries it links. The target's
#   dependencies are read from its link libraries when the layer data is
#   written (omber_write_layer_data), so the CMake targets stay the one place
#   where the layers are declared. A header-only target that its users link
#   with what it needs names those dependencies in its OMBER_LAYER_DEPS
#   property instead.
function(omber_declare_layer TARGET KIND)
  set(owns)
  foreach(prefix IN LISTS ARGN)
    string(REPLACE "${CMAKE_SOURCE_DIR}/" "" prefix "${prefix}")
    list(APPEND owns ${prefix})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY OMBER_LAYER_TARGETS ${TARGET})
  set_property(TARGET ${TARGET} PROPERTY OMBER_LAYER_KIND ${KIND})
  set_property(TARGET ${TARGET} PROPERTY OMBER_LAYER_OWNS ${owns})
endfunction()

# omber_write_layer_data(<file>): writes the layer data that LayerCheck reads
# (see tools/LayerCheck/LayerCheck.h): each declared target, the files it owns
# and its direct dependencies among the declared targets.
function(omber_write_layer_data FILE)
  get_property(targets GLOBAL PROPERTY OMBER_LAYER_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(kind ${target} OMBER_LAYER_KIND)
    get_target_property(owns ${target} OMBER_LAYER_OWNS)
    string(APPEND text "target ${target} ${kind}\n")
    if(owns)
      foreach(prefix IN LISTS owns)
        string(APPEND text "owns ${target} ${prefix}\n")
      endforeach()
    endif()
    get_target_property(type ${target} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    get_target_property(declared ${target} OMBER_LAYER_DEPS)
    if(declared)
      list(APPEND links ${declared})
    endif()
    set(deps)
    foreach(link IN LISTS links)
      # $<LINK_LIBRARY:WHOLE_ARCHIVE,X> and $<LINK_ONLY:X> name X.
      while(link MATCHES "^\\$<[A-Z_]+:(.*)>$")
        set(link "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^.*," "" link "${link}")
      endwhile()
      if(link IN_LIST targets AND NOT link STREQUAL target)
        list(APPEND deps ${link})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    foreach(dep IN LISTS deps)
      string(APPEND text "dep ${target} ${dep}\n")
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${FILE} CONTENT "${text}" @ONLY)
endfunction()

function(omber_add_area TARGET)
  cmake_parse_arguments(A "" "TEST_LIB" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  set(test_lib ${TARGET})
  if(A_TEST_LIB)
    set(test_lib ${A_TEST_LIB})
  endif()
  set(sources)
  foreach(dir IN LISTS A_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${dir_sources})
  endforeach()
  if(sources)
    add_library(${TARGET} STATIC ${sources})
    target_include_directories(${TARGET} PUBLIC ${OMBER_INCLUDE_ROOT} ${CMAKE_SOURCE_DIR})
    target_compile_options(${TARGET} PRIVATE ${OMBER_NO_GNU_UNIQUE})
    omber_link_libraries(${TARGET} PUBLIC ${A_DEPS} Threads::Threads)
    target_link_libraries(${TARGET} PRIVATE ${A_PRIVATE_DEPS})
    set(owns)
    foreach(dir IN LISTS A_DIRS)
      get_filename_component(dir_path ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
      list(APPEND owns ${dir_path}/)
    endforeach()
    omber_declare_layer(${TARGET} library ${owns})
  else()
    add_library(${TARGET} INTERFACE)
    target_include_directories(${TARGET} INTERFACE ${OMBER_INCLUDE_ROOT} ${CMAKE_SOURCE_DIR})
    omber_link_libraries(${TARGET} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
  foreach(dir IN LISTS A_DIRS)
    get_filename_component(dir_path ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
    get_filename_component(dir_name ${dir_path} NAME)
    omber_add_tests(${dir_name}Tests ${dir_path}/tests ${test_lib} ${A_TEST_DEPS})
    omber_add_benchmarks(${dir_name}Bench ${dir_path}/bench ${TARGET})
  endforeach()
endfunction()

# omber_add_benchmarks(<name> <folder> <libs>...): one Google Benchmark binary
# from the *.cpp files of <folder>, when it has any and OMBER_BENCHMARKS is on.
# Benchmarks are built with the tree and measured by hand; CTest only runs
# each once as a smoke test (`<name>.Smoke`, label "bench": one iteration of
# every benchmark, OMBER_BENCH_SMOKE set), so that a change that breaks one
# fails the test run. With
# benchmarks off, <name> is a target that builds nothing but still owns the
# folder and names the libraries, so that the layer check reads the same
# layers in either configuration (a benchmark's files would otherwise count
# as its library's own). Further libraries of a benchmark are added with
# omber_link_benchmark().
function(omber_add_benchmarks NAME FOLDER)
  file(GLOB bench_sources CONFIGURE_DEPENDS ${FOLDER}/*.cpp)
  if(NOT bench_sources)
    return()
  endif()
  if(OMBER_BENCHMARKS)
    find_package(benchmark REQUIRED)
    add_executable(${NAME} ${bench_sources})
    omber_link_libraries(${NAME} PRIVATE ${ARGN} benchmark::benchmark_main)
    # A bench whose smoke run is long names filters in <name>_SMOKE_FILTERS:
    # one smoke test each (<name>.Smoke.<n>), run side by side.
    set(smoke_tests)
    if(DEFINED ${NAME}_SMOKE_FILTERS)
      set(index 0)
      foreach(filter IN LISTS ${NAME}_SMOKE_FILTERS)
        add_test(NAME ${NAME}.Smoke.${index} COMMAND ${NAME} --benchmark_min_time=0
                 --benchmark_filter=${filter})
        list(APPEND smoke_tests ${NAME}.Smoke.${index})
        math(EXPR index "${index} + 1")
      endforeach()
    else()
      add_test(NAME ${NAME}.Smoke COMMAND ${NAME} --benchmark_min_time=0)
      set(smoke_tests ${NAME}.Smoke)
    endif()
    set_tests_properties(${smoke_tests} PROPERTIES TIMEOUT 300 LABELS bench
      ENVIRONMENT "OMBER_BENCH_SMOKE=1;PF_BACKEND=null"
      ENVIRONMENT_MODIFICATION "LOCPATH=set:${OMBER_TEST_LOCALES}")
  else()
    add_custom_target(${NAME})
    set_property(TARGET ${NAME} PROPERTY OMBER_LAYER_DEPS ${ARGN})
  endif()
  omber_declare_layer(${NAME} test ${FOLDER}/)
endfunction()

# omber_link_benchmark(<name> <libs>...): links a benchmark of
# omber_add_benchmarks() with further libraries (whole, as
# omber_link_libraries does); with benchmarks off, records them for the layer
# check only. Nothing happens when the folder has no benchmark.
function(omber_link_benchmark NAME)
  if(NOT TARGET ${NAME})
    return()
  endif()
  if(OMBER_BENCHMARKS)
    omber_link_libraries(${NAME} PRIVATE ${ARGN})
  else()
    set_property(TARGET ${NAME} APPEND PROPERTY OMBER_LAYER_DEPS ${ARGN})
  endif()
endfunction()

# omber_add_tests(<name> <folder> <libs>...): one GoogleTest binary from the
# *.cpp files of <folder>, when it has any. A CMakeLists.txt in <folder> is
# included after the binary is declared (OMBER_TEST_TARGET names it), for tests
# that need helper targets such as loadable modules.
function(omber_add_tests NAME FOLDER)
  file(GLOB test_sources CONFIGURE_DEPENDS ${FOLDER}/*.cpp)
  omber_add_test_binary(${NAME} ${FOLDER} SOURCES ${test_sources} LIBS ${ARGN})
  if(test_sources AND EXISTS ${FOLDER}/CMakeLists.txt)
    set(OMBER_TEST_TARGET ${NAME})
    add_subdirectory(${FOLDER} ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.d)
  endif()
endfunction()

# omber_add_test_binary(<name> <folder> SOURCES <file>... LIBS <lib>...
#                       [OWNS <path prefix>...] [PROPERTIES <test property>...]):
# one GoogleTest binary from the given sources (none: no binary), registered
# with CTest (PROPERTIES are set on each of its tests); <folder>/fixtures is
# its OMBER_FIXTURES_DIR. For the layer check it owns <folder>/ unless OWNS
# names the prefixes of its files. Within the framework the
# test support library named by OMBER_TEST_SUPPORT is linked in too. A folder
# that sets OMBER_TEST_MAIN (a source file with a main of its own) builds its
# binaries with that main instead of GoogleTest's.
function(omber_add_test_binary NAME FOLDER)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;OWNS;PROPERTIES" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${NAME} ${T_SOURCES})
  if(OMBER_TEST_SUPPORT)
    # Linked whole (it replaces the allocation operators for the allocation
    # counter) and first, so that the libraries it shares with the tested
    # area are linked once.
    target_link_libraries(${NAME} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${OMBER_TEST_SUPPORT}>")
  endif()
  set(test_main GTest::gtest_main)
  if(OMBER_TEST_MAIN)
    target_sources(${NAME} PRIVATE ${OMBER_TEST_MAIN})
    set(test_main)
  endif()
  omber_link_libraries(${NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock ${test_main})
  target_compile_definitions(${NAME} PRIVATE OMBER_FIXTURES_DIR="${FOLDER}/fixtures")
  if(T_OWNS)
    omber_declare_layer(${NAME} test ${T_OWNS})
  else()
    omber_declare_layer(${NAME} test ${FOLDER}/)
  endif()
  add_dependencies(${NAME} omber_test_locales)
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${NAME} ENVIRONMENT "PF_BACKEND=null"
    ENVIRONMENT_MODIFICATION "LOCPATH=set:${OMBER_TEST_LOCALES}" ${T_PROPERTIES})
endfunction()

# omber_add_module(<target> SOURCES <file>... [LIBS <lib>...])
#   A loadable plug-in module (a shared object opened with dlopen). It is built
#   with hidden visibility, without GNU unique symbols and bound to its own
#   definitions (-Bsymbolic), and the symbols of the static libraries it links
#   are not exported, so that two modules built on the framework and loaded
#   RTLD_LOCAL into one process keep separate registries and singletons. Mark
#   the module's entry points __attribute__((visibility("default"))).
function(omber_add_module TARGET)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${TARGET} MODULE ${M_SOURCES})
  set_target_properties(${TARGET} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${TARGET} PRIVATE ${OMBER_NO_GNU_UNIQUE})
  target_link_options(${TARGET} PRIVATE -Wl,-Bsymbolic -Wl,--exclude-libs,ALL ${OMBER_NO_UNDEFINED})
  omber_link_libraries(${TARGET} PRIVATE ${M_LIBS})
endfunction()
