# korvane_sources(VAR DIR...): the C++ sources of each folder, not its subfolders. Folders are
# globbed so that a new file needs no edit here; CONFIGURE_DEPENDS re-globs on every build.
function(korvane_sources var)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND found ${files})
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# korvane_library(NAME DIR... [DEPS lib...]): a static library of the module, empty folders allowed.
function(korvane_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  korvane_sources(srcs ${ARG_DIRS})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} korvane_headers)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} korvane_headers)
  endif()
endfunction()

# korvane_add_subfolders(): add every direct subfolder that has a CMakeLists.txt.
macro(korvane_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# korvane_test(NAME LIBS lib... [DIRS dir...]): one GoogleTest program from the folder's sources.
function(korvane_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;DIRS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  korvane_sources(srcs ${ARG_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} korvane_test_support GTest::gtest GTest::gtest_main
                                        Threads::Threads)
  target_compile_definitions(${name} PRIVATE KORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KORVANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# korvane_module_exports(TARGET SCOPE): the target builds the module, so the entry points that
# include/korvane marks with KORVANE_EXPORT are exported from it.
function(korvane_module_exports target scope)
  if(WIN32)
    set(mark "__declspec(dllexport)")
  else()
    set(mark "__attribute__((visibility(\"default\")))")
  endif()
  target_compile_definitions(${target} ${scope} KORVANE_BUILDING_MODULE "KORVANE_EXPORT=${mark}")
endfunction()

# korvane_suite_needs(VAR SUITE target...): VAR is TRUE when every target exists. Otherwise the
# configure says which suite is left out and what it lacks, so that no suite goes missing silently.
function(korvane_suite_needs var suite)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      message(WARNING "The ${suite} tests are not built: they need ${target}, which this configuration does not build")
      set(${var} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} TRUE PARENT_SCOPE)
endfunction()
