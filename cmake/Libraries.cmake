# The library graph, bottom to top. A folder may only link to folders above it
# in this file. The engine core knows nothing of SDL, GL or the game.
mf_library(mergefront_engine_core engine/core nlohmann_json::nlohmann_json Threads::Threads)
mf_library(mergefront_engine_render engine/render mergefront_engine_core)
mf_library(mergefront_engine_assets engine/assets mergefront_engine_render)
# The whole engine layer without its platform modules, for code that needs all of it.
add_library(mergefront_engine INTERFACE)
target_link_libraries(mergefront_engine INTERFACE mergefront_engine_assets)
mf_library(mergefront_engine_ui engine/ui mergefront_engine_render)
mf_library(mergefront_engine_nav engine/nav mergefront_engine_core Recast::Recast Recast::Detour Recast::DetourCrowd)
mf_library(mergefront_engine_ads engine/ads mergefront_engine_render)
mf_library(mergefront_engine_analytics engine/analytics mergefront_engine_core)
# SDL2_mixer is loaded at run time (engine/sdl/MixerLibrary.h): its headers only.
mf_library(mergefront_engine_sdl engine/sdl mergefront_engine_render SDL2::SDL2 PkgConfig::SDL2_TTF mf_sdl2_mixer_headers
  ${CMAKE_DL_LIBS})
mf_library(mergefront_engine_gl engine/gl mergefront_engine_render OpenGL::GL)

# The game's bottom layer: numbers, settings, storage, time and log helpers, the
# single-instance bases, the game event bus and the state-machine bridge.
mf_library(mergefront_base base mergefront_engine_core)
mf_library(mergefront_assets assets mergefront_base mergefront_engine_assets mergefront_engine_ui)
# Sound effects and music: the engine's audio, the audio bundle and the
# volume setting; below the user interface, which plays button sounds and
# applies the volume slider through it.
mf_library(mergefront_audio audio mergefront_assets)
mf_library(mergefront_analytics analytics mergefront_base mergefront_engine_analytics)
mf_library(mergefront_economy economy mergefront_assets mergefront_analytics)
# The user interface, bottom to top: widget helpers, the page framework (with
# the interfaces pages reach the controller through), popups and pages, and
# ui/ itself registering them all.
mf_library(mergefront_ui_widgets ui/widgets mergefront_audio)
mf_library(mergefront_ui_framework ui/framework mergefront_ui_widgets mergefront_economy)
mf_library(mergefront_ui_popups ui/popups mergefront_ui_framework)
mf_library(mergefront_ui_pages ui/pages mergefront_ui_framework)
mf_library(mergefront_ui ui mergefront_ui_pages mergefront_ui_popups)
mf_library(mergefront_ads ads mergefront_ui mergefront_engine_ads)
# The battlefield's furniture: camera, grids, confetti, the flying dragon,
# scene components and baked navigation meshes.
mf_library(mergefront_field field mergefront_ui_framework mergefront_engine_nav)
mf_library(mergefront_battle battle mergefront_field mergefront_ui)
mf_library(mergefront_tutorial tutorial mergefront_battle)
mf_library(mergefront_flow flow mergefront_tutorial mergefront_ads)
