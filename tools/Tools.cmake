# Build-time tools: the packer, the inspector and the content generators.
# Included from tools/CMakeLists.txt; mergefront_tools is the shared library.
target_link_libraries(mergefront_tools PUBLIC nlohmann_json::nlohmann_json)
# zlib: the deflate step of the generated PNGs (tools/lib/Raster.cpp).
find_package(ZLIB REQUIRED)
target_link_libraries(mergefront_tools PRIVATE ZLIB::ZLIB)

add_executable(mf_packer ${CMAKE_CURRENT_SOURCE_DIR}/packer/main.cpp)
target_link_libraries(mf_packer PRIVATE mergefront_tools)
add_executable(mf_bundle_inspect ${CMAKE_CURRENT_SOURCE_DIR}/inspector/main.cpp)
target_link_libraries(mf_bundle_inspect PRIVATE mergefront_tools)
add_executable(mf_iconsgen ${CMAKE_CURRENT_SOURCE_DIR}/iconsgen/main.cpp)
target_link_libraries(mf_iconsgen PRIVATE mergefront_tools)
add_executable(mf_soundgen ${CMAKE_CURRENT_SOURCE_DIR}/soundgen/main.cpp)
target_link_libraries(mf_soundgen PRIVATE mergefront_tools)
add_executable(mf_fontstrip ${CMAKE_CURRENT_SOURCE_DIR}/fontstrip/main.cpp)
target_link_libraries(mf_fontstrip PRIVATE mergefront_tools)

# Generators read the tables in content/config. Re-configure when files appear
# there, so that a new arms.json or level.json becomes a dependency.
set(mf_config_dir ${PROJECT_SOURCE_DIR}/content/config)
set(mf_table_inputs)
foreach(table arms.json level.json)
  if(EXISTS ${mf_config_dir}/${table})
    list(APPEND mf_table_inputs ${mf_config_dir}/${table})
  endif()
endforeach()
if(EXISTS ${mf_config_dir})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mf_config_dir})
else()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content)
endif()

set(mf_stamps ${CMAKE_BINARY_DIR}/generator-stamps)
add_custom_command(OUTPUT ${mf_stamps}/icons
  COMMAND mf_iconsgen --config ${mf_config_dir} --out ${MF_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${mf_stamps}
  COMMAND ${CMAKE_COMMAND} -E touch ${mf_stamps}/icons
  DEPENDS mf_iconsgen ${mf_table_inputs}
  COMMENT "Drawing unit, level and UI sprites" VERBATIM)
add_custom_target(mf_gen_icons DEPENDS ${mf_stamps}/icons)

add_custom_command(OUTPUT ${mf_stamps}/sounds
  COMMAND mf_soundgen --config ${mf_config_dir} --out ${MF_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${mf_stamps}
  COMMAND ${CMAKE_COMMAND} -E touch ${mf_stamps}/sounds
  DEPENDS mf_soundgen ${mf_table_inputs}
  COMMENT "Synthesising sounds" VERBATIM)
add_custom_target(mf_gen_sounds DEPENDS ${mf_stamps}/sounds)

# The UI fonts, from the system's DejaVu fonts: the regular face and the
# bold one the page titles, buttons and numbers use, with the outlines of
# scripts the game never writes emptied (mf_fontstrip; the game's text
# renders as with the whole font, at about half the size).
set(mf_ui_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(mf_ui_bold_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
if(EXISTS ${mf_ui_font} AND EXISTS ${mf_ui_bold_font})
  add_custom_command(OUTPUT ${MF_GENERATED_DIR}/ui/Font/DejaVuSans.ttf ${MF_GENERATED_DIR}/ui/Font/DejaVuSans-Bold.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MF_GENERATED_DIR}/ui/Font
    COMMAND mf_fontstrip ${mf_ui_font} ${MF_GENERATED_DIR}/ui/Font/DejaVuSans.ttf
    COMMAND mf_fontstrip ${mf_ui_bold_font} ${MF_GENERATED_DIR}/ui/Font/DejaVuSans-Bold.ttf
    DEPENDS mf_fontstrip ${mf_ui_font} ${mf_ui_bold_font}
    COMMENT "Writing the UI fonts" VERBATIM)
  add_custom_target(mf_gen_font DEPENDS ${MF_GENERATED_DIR}/ui/Font/DejaVuSans.ttf ${MF_GENERATED_DIR}/ui/Font/DejaVuSans-Bold.ttf)
else()
  message(WARNING "${mf_ui_font} or ${mf_ui_bold_font} not found (Debian package fonts-dejavu-core): the ui bundle will have no font")
  add_custom_target(mf_gen_font)
endif()

set_property(GLOBAL APPEND PROPERTY MF_GENERATOR_TARGETS mf_gen_icons mf_gen_sounds mf_gen_font)

# balancegen: the balance model; its output is committed at content/config/.
# `cmake --build <dir> --target mf_balancegen_update` rewrites the committed tables.
add_executable(balancegen balancegen/main.cpp)
target_include_directories(balancegen PRIVATE ${PROJECT_SOURCE_DIR})
add_custom_target(mf_balancegen_update
  COMMAND balancegen ${PROJECT_SOURCE_DIR}/content/config
  DEPENDS balancegen
  COMMENT "Regenerating content/config/arms.json and level.json")

# modelgen: soldier, dragon and camera-rig models and animations for the "model" bundle.
add_executable(mf_modelgen ${CMAKE_CURRENT_SOURCE_DIR}/modelgen/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/modelgen/Soldiers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/modelgen/Scenery.cpp)
target_link_libraries(mf_modelgen PRIVATE mergefront_tools mergefront_engine)
add_custom_command(OUTPUT ${mf_stamps}/models
  COMMAND mf_modelgen --config ${mf_config_dir} --out ${MF_GENERATED_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${mf_stamps}
  COMMAND ${CMAKE_COMMAND} -E touch ${mf_stamps}/models
  DEPENDS mf_modelgen ${mf_table_inputs}
  COMMENT "Building soldier, dragon and camera models and animations" VERBATIM)
add_custom_target(mf_gen_models DEPENDS ${mf_stamps}/models)
set_property(GLOBAL APPEND PROPERTY MF_GENERATOR_TARGETS mf_gen_models)

# The crash campaign's stand-in for the game (scripts/crash-campaign.sh).
add_executable(mf_crash_driver ${CMAKE_CURRENT_SOURCE_DIR}/crashdriver/main.cpp)
target_link_libraries(mf_crash_driver PRIVATE mergefront_ads mergefront_economy mergefront_analytics)
target_compile_definitions(mf_crash_driver PRIVATE MF_DATA_DIR="${MF_DATA_DIR}")

# The sanitizer build's tests start none of the inspector, the balance model
# or the crash driver (the crash campaign uses the normal build): its default
# target leaves them out. They still build there on request.
if(MF_SANITIZE)
  set_target_properties(mf_bundle_inspect balancegen mf_crash_driver PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
