# The library graph, bottom to top. A folder may only link to folders above it
# in this file. The engine core knows nothing of SDL, GL or the game.
mf_library(mergefront_engine engine nlohmann_json::nlohmann_json Threads::Threads)
mf_library(mergefront_engine_nav engine/nav mergefront_engine Recast::Recast Recast::Detour Recast::DetourCrowd)
mf_library(mergefront_engine_sdl engine/sdl mergefront_engine SDL2::SDL2 PkgConfig::SDL2_TTF PkgConfig::SDL2_MIXER)
mf_library(mergefront_engine_gl engine/gl mergefront_engine OpenGL::GL)

mf_library(mergefront_economy_core economy/core mergefront_engine)
mf_library(mergefront_flow_bridge flow/bridge mergefront_economy_core)
mf_library(mergefront_assets assets mergefront_flow_bridge)
mf_library(mergefront_analytics analytics mergefront_flow_bridge)
mf_library(mergefront_economy economy mergefront_assets mergefront_analytics)
mf_library(mergefront_ui ui mergefront_economy)
mf_library(mergefront_ads ads mergefront_ui)
mf_library(mergefront_battle battle mergefront_ui mergefront_engine_nav)
mf_library(mergefront_tutorial tutorial mergefront_battle)
mf_library(mergefront_flow flow mergefront_tutorial mergefront_ads)
