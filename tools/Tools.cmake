# balancegen: the balance model; its output is committed at content/config/.
# `cmake --build <dir> --target mf_balancegen_update` rewrites the committed tables.
add_executable(balancegen balancegen/main.cpp)
target_include_directories(balancegen PRIVATE ${PROJECT_SOURCE_DIR})
add_custom_target(mf_balancegen_update
  COMMAND balancegen ${PROJECT_SOURCE_DIR}/content/config
  DEPENDS balancegen
  COMMENT "Regenerating content/config/arms.json and level.json")
