# The tests' temporary folder (TMPDIR for every test): `-DFOLDER=... -DSTEP=fresh` empties it at
# the start of a run, so a killed run's leftovers go then; `-DSTEP=left` at the end fails naming
# whatever a test left there, then removes it.
if(STEP STREQUAL "fresh")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(STEP STREQUAL "left")
  file(GLOB left RELATIVE "${FOLDER}" "${FOLDER}/*" "${FOLDER}/.*")
  file(REMOVE_RECURSE "${FOLDER}")
  if(left)
    list(JOIN left ", " names)
    message(FATAL_ERROR "left in the temporary folder: ${names}")
  endif()
else()
  message(FATAL_ERROR "STEP is fresh or left")
endif()
