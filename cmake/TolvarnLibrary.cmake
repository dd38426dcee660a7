# One subsystem folder, two libraries: <target>_core holds the code that only computes
# (packets, blocks, records, files, tables, conversions) and links no Qt Widgets; <target>
# adds the windows of the folder's ui/ subfolder. Every source in the folder belongs to one
# of them, so adding a file needs no edit here.
function(tolvarn_add_library target)
  cmake_parse_arguments(ARG "" "" "CORE_LINKS;LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(ui_sources ${sources})
  list(FILTER ui_sources INCLUDE REGEX "/ui/")
  set(core_sources ${sources})
  list(FILTER core_sources EXCLUDE REGEX "/ui/")

  if(core_sources)
    add_library(${target}_core STATIC ${core_sources})
    target_include_directories(${target}_core PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target}_core PUBLIC ${ARG_CORE_LINKS})
  else()
    add_library(${target}_core INTERFACE)
    target_include_directories(${target}_core INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target}_core INTERFACE ${ARG_CORE_LINKS})
  endif()

  if(ui_sources)
    add_library(${target} STATIC ${ui_sources})
    target_link_libraries(${target} PUBLIC ${target}_core ${ARG_LINKS} Qt6::Widgets)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${target}_core ${ARG_LINKS})
  endif()
endfunction()

# One test executable per folder of tests (QT_MAIN: run inside a Qt application); each test case is its own ctest entry.
function(tolvarn_add_gtest target)
  cmake_parse_arguments(ARG "QT_MAIN" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  if(ARG_QT_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} tolvarn_testsupport tolvarn_qt_test_main GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} tolvarn_testsupport tolvarn_test_main)
  endif()
  # Downloads run in the helper, which a test's executable does not have beside it.
  target_link_libraries(${target} PRIVATE tolvarn_test_download_helper)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
