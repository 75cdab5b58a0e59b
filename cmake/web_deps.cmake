# Browser build: the dependencies come from the wasm prefix that scripts/web-deps fills
# (HORNDASH_WASM_PREFIX), under the target names the desktop build gets from find_package,
# so the libraries link them the same way on both.
if(NOT HORNDASH_WASM_PREFIX OR NOT EXISTS ${HORNDASH_WASM_PREFIX}/.complete)
  message(FATAL_ERROR "HORNDASH_WASM_PREFIX must name a folder made by scripts/web-deps")
endif()
set(_wasm ${HORNDASH_WASM_PREFIX})
set(_web_include ${PROJECT_SOURCE_DIR}/platform/backend/web/include)

function(_horndash_wasm_lib name file include)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${_wasm}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES "${include}")
endfunction()

function(_horndash_wasm_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()

_horndash_wasm_lib(SDL2::SDL2 libSDL2.a ${_wasm}/include/SDL2)
_horndash_wasm_lib(SQLite::SQLite3 libsqlite3.a ${_wasm}/include)
_horndash_wasm_headers(glm::glm ${_wasm}/include)
_horndash_wasm_headers(nlohmann_json::nlohmann_json ${_wasm}/include)
_horndash_wasm_headers(fmt::fmt-header-only ${_wasm}/include)
set_target_properties(fmt::fmt-header-only PROPERTIES INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
# OpenAL is the browser's own: its headers ship with emscripten, plus a stand-in for the
# extension header the OpenAL output includes.
_horndash_wasm_headers(OpenAL::OpenAL ${_web_include})
set_target_properties(OpenAL::OpenAL PROPERTIES INTERFACE_LINK_LIBRARIES openal)
# Debian's stb is header files plus a prebuilt host library; the browser build compiles the
# parts it uses (platform/backend/web/stb_parts.cpp).
_horndash_wasm_headers(PkgConfig::STB ${_wasm}/include)

set(BULLET_INCLUDE_DIRS ${_wasm}/include/bullet)
set(BULLET_LIBRARIES ${_wasm}/lib/libBulletDynamics.a ${_wasm}/lib/libBulletCollision.a
  ${_wasm}/lib/libLinearMath.a)
