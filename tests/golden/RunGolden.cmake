# Runs one golden case (see CMakeLists.txt) and fails when the saved game differs from the
# expected one. Variables: KIVO, SCENE, EXPECTED, OUT, FRAMES, OPTIONS (space-separated).
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
file(REMOVE "${OUT}")
execute_process(
  COMMAND "${KIVO}" --headless --load "${SCENE}" --frames ${FRAMES} ${options} --save "${OUT}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kivo exited with ${rc}:\n${out}${err}")
endif()
if(NOT EXISTS "${EXPECTED}")
  message(FATAL_ERROR "No expected result ${EXPECTED}: make it with scripts/make-golden.sh")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${EXPECTED}"
                RESULT_VARIABLE differs)
if(differs)
  file(SIZE "${OUT}" got)
  file(SIZE "${EXPECTED}" want)
  message(FATAL_ERROR
          "${OUT} (${got} bytes) differs from ${EXPECTED} (${want} bytes).\n"
          "If the liquid's behaviour changed on purpose, re-make the results with "
          "scripts/make-golden.sh and review the pictures it writes.")
endif()
