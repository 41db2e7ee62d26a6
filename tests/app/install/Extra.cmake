# The install test moves the build's data folder away while it runs: no other
# test may run beside it.
set(mf_test_properties RUN_SERIAL TRUE)
target_compile_definitions(mf_tests_${id} PRIVATE MF_BUILD_DIR="${CMAKE_BINARY_DIR}"
  MF_CMAKE_COMMAND="${CMAKE_COMMAND}")
add_dependencies(mf_tests_${id} mergefront mf_app_icons)
