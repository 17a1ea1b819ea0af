# Helpers that every area of the tree uses to declare its library and its tests.
#
# omber_add_area(<target> DIRS <dir>... [DEPS <target>...] [PRIVATE_DEPS <lib>...])
#   One static library built from the *.cpp files directly inside each listed
#   folder (relative to the calling CMakeLists.txt). Each folder's tests/ holds
#   *.cpp test sources that become one test binary <folder>Tests, registered
#   with CTest. A folder's tests/fixtures/ path is passed to its tests as the
#   macro OMBER_FIXTURES_DIR.
#
# The framework's headers are included as <Omber/<Namespace>/<File>.h>, the
# platform layers as <Platform/<Layer>/<File>.h>.

set(OMBER_INCLUDE_ROOT ${CMAKE_SOURCE_DIR}/Omber/Source/Common)

function(omber_add_area TARGET)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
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
    target_link_libraries(${TARGET} PUBLIC ${A_DEPS} Threads::Threads PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${TARGET} INTERFACE)
    target_include_directories(${TARGET} INTERFACE ${OMBER_INCLUDE_ROOT} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${TARGET} INTERFACE ${A_DEPS} Threads::Threads)
  endif()
  foreach(dir IN LISTS A_DIRS)
    get_filename_component(dir_path ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
    get_filename_component(dir_name ${dir_path} NAME)
    omber_add_tests(${dir_name}Tests ${dir_path}/tests ${TARGET} ${A_TEST_DEPS})
  endforeach()
endfunction()

# omber_add_tests(<name> <folder> <libs>...): one GoogleTest binary from the
# *.cpp files of <folder>, when it has any.
function(omber_add_tests NAME FOLDER)
  file(GLOB test_sources CONFIGURE_DEPENDS ${FOLDER}/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${NAME} ${test_sources})
  target_link_libraries(${NAME} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${NAME} PRIVATE OMBER_FIXTURES_DIR="${FOLDER}/fixtures")
  gtest_discover_tests(${NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 ENVIRONMENT "PF_BACKEND=null")
endfunction()
