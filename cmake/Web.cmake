# The browser build (configured through emcmake, see scripts/web-build.sh):
# the libraries come from MF_WEB_PREFIX (built by scripts/web-setup.sh), the
# bundles and the application icon from a native build (MF_HOST_BUILD_DIR):
# its packer and generators already made them, byte for byte the desktop's.
# One variant, single-threaded, so that any static host can serve it.
set(MF_WEB_PREFIX "$ENV{MF_WEB_PREFIX}" CACHE PATH "Prefix of the wasm libraries (scripts/web-setup.sh)")
set(MF_HOST_BUILD_DIR "" CACHE PATH "A native build folder whose data/ and app-icons/ the page ships")
if(NOT EXISTS "${MF_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "MF_WEB_PREFIX '${MF_WEB_PREFIX}' holds no wasm libraries: run scripts/web-setup.sh")
endif()
if(NOT EXISTS "${MF_HOST_BUILD_DIR}/data/ui" OR NOT EXISTS "${MF_HOST_BUILD_DIR}/app-icons")
  message(FATAL_ERROR "MF_HOST_BUILD_DIR '${MF_HOST_BUILD_DIR}' has no packed bundles or icons: build mf_bundles and mf_app_icons natively first")
endif()

# Imported targets under the names the library graph links.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${MF_WEB_PREFIX}/include)
add_library(Threads::Threads INTERFACE IMPORTED)
# WebGL 2 comes with emscripten's GL library (link options below); the GL
# module's headers are the Khronos ones copied beside the libraries.
add_library(OpenGL::GL INTERFACE IMPORTED)
set_target_properties(OpenGL::GL PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${MF_WEB_PREFIX}/include)
function(mf_web_library target file include)
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${MF_WEB_PREFIX}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${MF_WEB_PREFIX}/include/${include} INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()
mf_web_library(SDL2::SDL2 libSDL2.a SDL2)
mf_web_library(mf_web_freetype libfreetype.a freetype2)
mf_web_library(mf_web_harfbuzz libharfbuzz.a harfbuzz mf_web_freetype)
mf_web_library(PkgConfig::SDL2_TTF libSDL2_ttf.a SDL2 "mf_web_harfbuzz;mf_web_freetype;SDL2::SDL2")
mf_web_library(PkgConfig::SDL2_MIXER libSDL2_mixer.a SDL2 SDL2::SDL2)
# The desktop loads the mixer at run time; the page links it
# (engine/sdl/MixerLibrary.cpp takes its functions directly there).
add_library(mf_sdl2_mixer_headers INTERFACE IMPORTED)
set_target_properties(mf_sdl2_mixer_headers PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::SDL2_MIXER)
foreach(lib Recast Detour DetourCrowd)
  mf_web_library(Recast::${lib} lib${lib}.a recastnavigation)
endforeach()

# Native wasm exceptions (the game reports data faults by exception).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
