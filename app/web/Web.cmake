# The page of the browser build, in ${CMAKE_BINARY_DIR}/site: mergefront.js,
# mergefront.wasm, mergefront.data (the bundles of the native build, mounted at
# /data), index.html, the web app manifest with its icons and the service
# worker. Everything in site/ is static: any web server can serve the folder.
set(mf_site ${CMAKE_BINARY_DIR}/site)
set(mf_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set_target_properties(mergefront PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${mf_site})
set(MF_WEB_OPT "-Os" CACHE STRING "Optimisation of the wasm, compiled and linked (-Os smaller, -O2 faster)")
target_link_options(mergefront PRIVATE
  ${MF_WEB_OPT}
  -sENVIRONMENT=web,node
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sGL_ENABLE_GET_PROC_ADDRESS=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sSTACK_SIZE=2097152
  -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=callMain,FS
  -lidbfs.js
  --pre-js ${mf_web}/pre.js
  --preload-file ${MF_HOST_BUILD_DIR}/data@/data)
set_property(TARGET mergefront APPEND PROPERTY LINK_DEPENDS ${mf_web}/pre.js)

# The page, the manifest and the service worker; the icon drawn by the
# native build's icon tool. The service worker's cache name carries a hash
# of the game files, so a new build replaces the old cache.
add_custom_target(mf_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${mf_web}/index.html ${mf_web}/manifest.webmanifest ${mf_site}/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MF_HOST_BUILD_DIR}/app-icons/512x512/apps/org.mergefront.Mergefront.png
    ${mf_site}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${MF_HOST_BUILD_DIR}/app-icons/256x256/apps/org.mergefront.Mergefront.png
    ${mf_site}/icon-256.png
  COMMAND ${CMAKE_COMMAND} -DSITE=${mf_site} -DTEMPLATE=${mf_web}/sw.js -P ${mf_web}/ServiceWorker.cmake
  DEPENDS mergefront
  COMMENT "Writing the page, manifest, icons and service worker" VERBATIM)
