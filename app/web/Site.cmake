# Assembles the site beside flitter.js and flitter.wasm: the page's files, the ad document as
# ads.json, and the service worker with the list of every file and a version made of their
# digests, so a new build is a new offline copy.
#   cmake -DSOURCE=app/web/site -DSITE=build/web/site -DADS=config/ads_default.json -P Site.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(f ${sources})
  if(NOT f STREQUAL "sw.js.in")
    configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
  endif()
endforeach()
configure_file(${ADS} ${SITE}/ads.json COPYONLY)

file(GLOB_RECURSE shipped RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM shipped sw.js)
list(SORT shipped)
set(assets "'./'")
set(digests "")
foreach(f ${shipped})
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  string(APPEND assets ", '${f}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_ASSETS "[${assets}]")
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
