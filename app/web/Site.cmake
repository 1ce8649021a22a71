# Assembles the site beside flitter.js and flitter.wasm: the page's files, the ad document as
# ads.json, and the service worker with the digest of each of the build's files and a version
# made of them, so a new build is a new offline copy. FILES names the build's files (relative to
# the site, "|" between them): only those are kept offline, whatever else lies in the folder.
#   cmake -DSOURCE=app/web/site -DSITE=build/web/site -DADS=config/ads_default.json \
#         -DFILES="index.html|page.js|..." -P Site.cmake
string(REPLACE "|" ";" files "${FILES}")
foreach(f ${files})
  if(EXISTS ${SOURCE}/${f} AND NOT IS_DIRECTORY ${SOURCE}/${f})
    configure_file(${SOURCE}/${f} ${SITE}/${f} COPYONLY)
  endif()
endforeach()
configure_file(${ADS} ${SITE}/ads.json COPYONLY)

list(SORT files)
set(digests "")
set(entries "")
foreach(f ${files})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "the site lacks ${f}")
  endif()
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  if(entries)
    string(APPEND entries ",\n  ")
  endif()
  string(APPEND entries "'${f}': '${digest}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
set(SITE_DIGESTS "{\n  ${entries},\n}")
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
