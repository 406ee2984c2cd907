# Runs vlm with a bad command line and expects exit status 2 and a hint on stderr.
execute_process(COMMAND ${VLM} play --tempo 500 song.wav RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "vlm exited with ${status}, expected 2")
endif()
if(NOT err MATCHES "--tempo")
  message(FATAL_ERROR "no usage message on stderr: ${err}")
endif()
