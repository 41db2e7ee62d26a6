# mf_bench(<file-without-.cpp> <libraries...>) lines, one per benchmark.
mf_bench(nav mergefront_engine_nav)
mf_bench(bigdecimal mergefront_economy_core gmp)
