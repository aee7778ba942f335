# `cmake --install` puts the engine where a game outside this tree finds it:
#
#   find_package(Unchained REQUIRED)
#   target_link_libraries(game PRIVATE Unchained::engine Unchained::frontend)
#
# Unchained::engine is every engine library with the emulated PC behind
# platform/dos.h; its headers are included by the paths the engine's own code
# uses ("display/display.h", "platform/dos.h", ...). Unchained::frontend is
# the window-or-headless start-up, Unchained::frontend_headless the one that
# needs no SDL2: a program links exactly one. Built with Emscripten, the
# package has Unchained::frontend_web, the browser's page, in their place.
# Each is an object file of the program itself, so its make_front_end() is
# found whatever the order of the libraries on the link line.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(UNCHAINED_PACKAGE_VERSION 0.1.0)
set(UNCHAINED_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/unchained)
set(UNCHAINED_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Unchained)

# The static and object libraries defined in dir and below it.
function(unchained_libraries_in dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "OBJECT_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    unchained_libraries_in(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Engine folders: the folders of engine/ whose library is unchained_<folder>
# (display, input, palette, and those that join them).
file(GLOB children LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/engine ${PROJECT_SOURCE_DIR}/engine/*)
set(engine_folders)
foreach(child ${children})
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/engine/${child} AND TARGET unchained_${child})
    list(APPEND engine_folders ${child})
  endif()
endforeach()

set(engine_libraries unchained_platform)
set(exported)
foreach(folder ${engine_folders})
  unchained_libraries_in(${PROJECT_SOURCE_DIR}/engine/${folder} libraries)
  list(APPEND exported ${libraries})
  list(APPEND engine_libraries unchained_${folder})
endforeach()
foreach(folder platform host)
  unchained_libraries_in(${PROJECT_SOURCE_DIR}/${folder} libraries)
  list(APPEND exported ${libraries})
endforeach()

add_library(unchained_engine INTERFACE)
target_link_libraries(unchained_engine INTERFACE ${engine_libraries})
target_compile_features(unchained_engine INTERFACE cxx_std_20)
set_target_properties(unchained_engine PROPERTIES EXPORT_NAME engine)
if(UNCHAINED_WEB)
  set(front_ends unchained_frontend_web)
  set_target_properties(unchained_frontend_web PROPERTIES EXPORT_NAME frontend_web)
else()
  set(front_ends unchained_frontend_window unchained_frontend_headless)
  set_target_properties(unchained_frontend_window PROPERTIES EXPORT_NAME frontend)
  set_target_properties(unchained_frontend_headless PROPERTIES EXPORT_NAME frontend_headless)
endif()
if(UNCHAINED_SANITIZE)
  # Libraries built with the sanitizers need their run-time in the game too.
  foreach(target unchained_engine ${front_ends})
    target_link_options(${target} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
  endforeach()
endif()

install(TARGETS unchained_engine ${exported}
  EXPORT UnchainedTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  OBJECTS DESTINATION ${CMAKE_INSTALL_LIBDIR}/unchained
  INCLUDES DESTINATION ${UNCHAINED_INSTALL_INCLUDEDIR})
install(DIRECTORY platform/ DESTINATION ${UNCHAINED_INSTALL_INCLUDEDIR}/platform FILES_MATCHING PATTERN "*.h")
foreach(folder ${engine_folders})
  install(DIRECTORY engine/${folder}/ DESTINATION ${UNCHAINED_INSTALL_INCLUDEDIR}/${folder}
    FILES_MATCHING PATTERN "*.h")
endforeach()
install(EXPORT UnchainedTargets NAMESPACE Unchained:: DESTINATION ${UNCHAINED_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/UnchainedConfig.cmake.in
  ${PROJECT_BINARY_DIR}/UnchainedConfig.cmake INSTALL_DESTINATION ${UNCHAINED_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/UnchainedConfigVersion.cmake
  VERSION ${UNCHAINED_PACKAGE_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/UnchainedConfig.cmake ${PROJECT_BINARY_DIR}/UnchainedConfigVersion.cmake
  DESTINATION ${UNCHAINED_INSTALL_CMAKEDIR})
