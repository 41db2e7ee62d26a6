target_link_libraries(mf_tests_${id} PRIVATE gmp)
