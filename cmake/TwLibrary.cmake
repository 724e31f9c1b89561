# tw_add_layer(NAME DIR DEPS...): a static library of every source under src/DIR.
# Sources are globbed so that adding a file needs no CMake edit.
function(tw_add_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
  if(NOT srcs)
    # An empty layer still links as a library.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// empty layer\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${TW_WARNINGS})
  target_compile_definitions(${name} PRIVATE TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# Links every object of our layers, so that components that register themselves from their
# own source file (and are named only in data) are never dropped by the linker.
function(tw_link_layers target top)
  set(stack tw_game tw_framework tw_mesh tw_math tw_engine)
  list(FIND stack ${top} first)
  list(SUBLIST stack ${first} -1 layers)
  target_link_libraries(${target} PRIVATE ${top})
  set(archives)
  foreach(lib ${layers})
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  # The whole archives come first on the link line; the normal library entries after them
  # then add nothing twice and still pull in the system libraries.
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()

function(tw_link_game target)
  tw_link_layers(${target} tw_game)
endfunction()

# The game with the test fixtures and bench scenes beside it (tests, benchmarks, tools, the executable).
function(tw_link_game_and_support target)
  tw_link_game(${target})
  target_link_libraries(${target} PRIVATE tw_support)
endfunction()

# tw_add_test_dir(NAME DIR LAYER): one GoogleTest binary for all tests under tests/DIR, linked
# with LAYER and the layers below it.
function(tw_add_test_dir name dir layer)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${TW_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  tw_link_layers(${name} ${layer})
  target_link_libraries(${name} PRIVATE tw_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
  # The environment is set by a script of our own that CTest runs after the discovered list:
  # gtest_discover_tests splits property values at every ';' (escaping does not survive its
  # nested expansions), so passing ENVIRONMENT through it kept only the first variable.
  set(environmentScript ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${environmentScript}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${TW_TEST_ENVIRONMENT}]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environmentScript})
endfunction()
