# A static library of every .cpp file in the current source directory.
function(unchained_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One GoogleTest binary of every .cpp file in tests/<dir>, named after the
# folder (tests/platform/vga: platform_vga_tests), labelled so, and linking
# the given libraries and the rest of its arguments.
function(unchained_test_binary dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${dir})
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name}_tests PRIVATE
    UNCHAINED_SOURCE_DIR="${PROJECT_SOURCE_DIR}" UNCHAINED_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}_tests
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT UNCHAINED_FRONTEND=headless LABELS ${name})
endfunction()

# Tests that boot the PC: the libraries they test, the headless front end and
# the test machine.
function(unchained_tests dir)
  unchained_test_binary(${dir} ${ARGN} unchained_frontend_headless unchained_test_support)
endfunction()

# Tests of a part that needs no PC: the libraries they test and the
# machine-free helpers alone.
function(unchained_machine_free_tests dir)
  unchained_test_binary(${dir} ${ARGN} unchained_test_basics)
endfunction()
