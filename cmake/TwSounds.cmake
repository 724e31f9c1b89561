# The game's sound clips are synthesised at build time into the build tree's assets folder, where
# the resources find them (no recorded sound is kept in the sources). The synthesiser is built
# here when the tools are not.
if(NOT TARGET soundsynth)
  add_executable(soundsynth ${PROJECT_SOURCE_DIR}/tools/soundsynth/main.cpp)
  target_compile_options(soundsynth PRIVATE ${TW_WARNINGS})
  target_link_libraries(soundsynth PRIVATE tw_engine)
endif()
set(TW_SOUNDS_DIR ${PROJECT_BINARY_DIR}/assets/Sounds)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/sounds.stamp
  COMMAND soundsynth ${TW_SOUNDS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/sounds.stamp
  DEPENDS soundsynth
  COMMENT "Synthesising the sound clips"
  VERBATIM)
add_custom_target(sounds ALL DEPENDS ${PROJECT_BINARY_DIR}/sounds.stamp)
target_compile_definitions(tw_engine PRIVATE TW_BUILD_ASSETS_DIR="${PROJECT_BINARY_DIR}/assets")
