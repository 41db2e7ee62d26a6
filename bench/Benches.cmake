# mf_bench(<file-without-.cpp> <libraries...>) lines, one per benchmark.
