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

mf_library(mergefront_economy_core economy/core mergefront_engine mergefront_engine_ui)
mf_library(mergefront_flow_bridge flow/bridge mergefront_economy_core)
mf_library(mergefront_assets assets mergefront_flow_bridge)
mf_library(mergefront_analytics analytics mergefront_flow_bridge mergefront_engine_analytics)
mf_library(mergefront_economy economy mergefront_assets mergefront_analytics)
mf_library(mergefront_ui ui mergefront_economy)
mf_library(mergefront_ads ads mergefront_ui mergefront_engine_ads)
mf_library(mergefront_battle battle mergefront_ui mergefront_engine_nav)
mf_library(mergefront_tutorial tutorial mergefront_battle)
mf_library(mergefront_flow flow mergefront_tutorial mergefront_ads)
