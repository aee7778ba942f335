# A static library of every .cpp file in the current source directory.
function(unchained_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One GoogleTest binary, <dir>_tests, of every .cpp file in tests/<dir>.
function(unchained_tests dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${dir}_tests ${sources})
  target_link_libraries(${dir}_tests PRIVATE ${ARGN} unchained_test_support GTest::gmock GTest::gtest_main)
  target_compile_definitions(${dir}_tests PRIVATE
    UNCHAINED_SOURCE_DIR="${PROJECT_SOURCE_DIR}" UNCHAINED_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${dir}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT UNCHAINED_FRONTEND=headless LABELS ${dir})
endfunction()
