# cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P check_install.cmake
# Installs into WORK_DIR/prefix, then runs the installed binary from another folder: a short
# headless game must end with exit code 0, and --where must name the installed assets.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
file(REAL_PATH ${WORK_DIR} work)
set(prefix ${work}/prefix)

function(expect_exists path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(game ${prefix}/bin/horndash)
expect_exists(${game})
expect_exists(${prefix}/share/horndash/assets/scenes/index.json)
expect_exists(${prefix}/share/horndash/assets/settings.json)
expect_exists(${prefix}/share/applications/horndash.desktop)
expect_exists(${prefix}/share/icons/hicolor/256x256/apps/horndash.png)
if(EXISTS ${prefix}/share/horndash/assets/horndash.desktop OR
   EXISTS ${prefix}/share/horndash/assets/icons)
  message(FATAL_ERROR "the desktop entry and the icon belong outside the game's assets")
endif()

execute_process(COMMAND ${game} --headless --frames 60 --profile ${work}/p.db
  WORKING_DIRECTORY ${work}/elsewhere
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed game exited with ${rc}:\n${out}\n${err}")
endif()
expect_exists(${work}/p.db)

execute_process(COMMAND ${game} --where
  WORKING_DIRECTORY ${work}/elsewhere
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--where exited with ${rc}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "(^|\n)assets: ([^\n]*)\n")
  message(FATAL_ERROR "--where printed no assets line:\n${out}")
endif()
set(assets ${CMAKE_MATCH_2})
if(NOT assets STREQUAL "${prefix}/share/horndash/assets")
  message(FATAL_ERROR "installed game looks for assets in '${assets}', "
                      "expected '${prefix}/share/horndash/assets'")
endif()
if(NOT out MATCHES "(^|\n)profile: [^\n]+")
  message(FATAL_ERROR "--where printed no profile line:\n${out}")
endif()
message(STATUS "installed game runs from ${prefix}")
