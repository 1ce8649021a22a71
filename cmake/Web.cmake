# The WebAssembly build (the `web` preset, Debian's emscripten). The browser supplies HTTP
# (Fetch) and storage, so neither libcurl nor SQLite is linked; only the engine, the game and
# the programs that run on it are built.
if(EMSCRIPTEN_VERSION VERSION_LESS 3.1)
  message(FATAL_ERROR "the web build needs emscripten 3.1 or newer (found ${EMSCRIPTEN_VERSION})")
endif()

# nlohmann/json is header-only: the host's copy, seen through a folder of its own so that no
# other host header can reach the WebAssembly compile.
set(FLITTER_HOST_JSON "/usr/include/nlohmann" CACHE PATH "nlohmann/json's headers on the host")
if(NOT EXISTS "${FLITTER_HOST_JSON}/json.hpp")
  message(FATAL_ERROR "nlohmann/json not found in ${FLITTER_HOST_JSON} (apt-get install nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/host-include")
file(CREATE_LINK "${FLITTER_HOST_JSON}" "${CMAKE_BINARY_DIR}/host-include/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/host-include"
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/host-include")

# Exceptions are off by default in emscripten; the settings and profile loaders report bad files
# by throwing, so they are on everywhere (compile and link).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Emscripten's "ports" (-sUSE_SDL=2 and the like) would download; the build never asks for one.
set(FLITTER_WEB ON)

# Its libc++ has the coroutine types only in <experimental/coroutine> (engine/Coroutine.h), which
# clang 14 accepts with a deprecation warning on every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The artwork's Cairo and pixman, built for WebAssembly from Debian's source packages by
# tools/web/build-cairo (scripts/test runs it). Without them the web build has no artwork.
set(FLITTER_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
    "where tools/web/build-cairo installed cairo and pixman")
if(EXISTS "${FLITTER_WEB_DEPS}/lib/libcairo.a")
  set(FLITTER_WEB_CAIRO ON)
  add_library(web_cairo INTERFACE)
  target_include_directories(web_cairo SYSTEM INTERFACE "${FLITTER_WEB_DEPS}/include/cairo")
  target_link_libraries(web_cairo INTERFACE "${FLITTER_WEB_DEPS}/lib/libcairo.a"
                        "${FLITTER_WEB_DEPS}/lib/libpixman-1.a")
  # cairo calls some of its callbacks through pointers of another type, which WebAssembly
  # traps on unless the calls are made to fit.
  target_link_options(web_cairo INTERFACE -sEMULATE_FUNCTION_POINTER_CASTS=1)
  add_library(PkgConfig::CAIRO ALIAS web_cairo)
else()
  set(FLITTER_WEB_CAIRO OFF)
  message(STATUS "no cairo for WebAssembly in ${FLITTER_WEB_DEPS} (tools/web/build-cairo): the web build has no artwork")
endif()
