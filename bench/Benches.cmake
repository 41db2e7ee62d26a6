# mf_bench(<file-without-.cpp> <libraries...>) lines, one per benchmark.
mf_bench(nav mergefront_engine_nav)
mf_bench(bigdecimal mergefront_economy_core gmp)
mf_bench(bundles mergefront_engine)
mf_bench(config mergefront_economy)
mf_bench(render mergefront_engine_gl mergefront_engine_sdl)
mf_bench(scenerender mergefront_engine)
mf_bench(analytics mergefront_analytics)
mf_bench(ads mergefront_ads)
