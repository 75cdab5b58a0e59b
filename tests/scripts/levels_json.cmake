execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/scripts/make_levels.py ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scripts/make_levels.py failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}
  ${SOURCE_DIR}/assets/templates/levels.json RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "assets/templates/levels.json differs from what scripts/make_levels.py "
    "writes: run the script and commit its output")
endif()
