# `cmake --install <build> --prefix P`: the game in P/bin, its assets in
# P/share/horndash/assets (found relative to the binary, so any prefix works), and the desktop
# entry and icon where desktop environments look for them. The octree library installs its own
# component from octree/CMakeLists.txt.
if(NOT TARGET horndash)
  return()  # the fuzz build has no executable
endif()

install(TARGETS horndash RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/horndash/assets COMPONENT game
  PATTERN "icons" EXCLUDE
  PATTERN "horndash.desktop" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/assets/horndash.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/horndash.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)
