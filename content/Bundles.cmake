# Packs content/<bundle>/ and ${MF_GENERATED_DIR}/<bundle>/ into the bundle
# files ${MF_DATA_DIR}/<bundle> (format and naming: docs/BUNDLES.md). The
# packer runs on every build and only rewrites bundles whose bytes change.
# It waits for every generator registered in MF_GENERATOR_TARGETS.
get_property(mf_generators GLOBAL PROPERTY MF_GENERATOR_TARGETS)
add_custom_target(mf_bundles ALL
  COMMAND mf_packer --quiet --out ${MF_DATA_DIR} --source ${CMAKE_CURRENT_SOURCE_DIR} --source ${MF_GENERATED_DIR}
  DEPENDS mf_packer
  COMMENT "Packing bundles into ${MF_DATA_DIR}" VERBATIM)
if(mf_generators)
  add_dependencies(mf_bundles ${mf_generators})
endif()
