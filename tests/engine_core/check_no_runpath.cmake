# Fails when a library the engine loads carries a library search path (RPATH or RUNPATH): a
# folder named there, such as the build tree, is searched before the system's, and whoever can
# create it gets code into every engine process.
foreach(library ${LIBRARIES})
  if(NOT EXISTS ${library})
    message(FATAL_ERROR "missing: ${library}")
  endif()
  execute_process(COMMAND readelf -d ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)")
    message(FATAL_ERROR "readelf -d failed on ${library}")
  endif()
  if(dynamic MATCHES "\\((RPATH|RUNPATH)\\)[^\n]*")
    message(FATAL_ERROR "${library} carries a search path: ${CMAKE_MATCH_0}")
  endif()
endforeach()
