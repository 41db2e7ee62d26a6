# Writes SITE/sw.js from TEMPLATE with @CACHE_NAME@ set to a hash of the
# files the page caches (a new build gets a new cache and drops the old one).
set(files mergefront.js mergefront.wasm mergefront.data index.html manifest.webmanifest icon-256.png icon-512.png)
set(all "")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all ${h})
endforeach()
string(SHA256 digest "${all}")
string(SUBSTRING ${digest} 0 16 CACHE_NAME)
set(CACHE_NAME "mergefront-${CACHE_NAME}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
