# Runs each program with bad command lines and checks the exit status: 2 for a bad option
# or an unknown scene, in both programs alike.
#   cmake -DHEADLESS=... [-DGAME=...] -DDATA=dir -P ExitCodes.cmake
function(expect_status want)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc STREQUAL "${want}")
    message(FATAL_ERROR "${ARGN}: exit status ${rc}, expected ${want}\n${err}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${DATA})
set(programs ${HEADLESS})
if(GAME)
  list(APPEND programs ${GAME})
endif()
foreach(p IN LISTS programs)
  expect_status(2 ${p} --data-dir ${DATA} --scene NoSuchScene --frames 1)
  expect_status(2 ${p} --data-dir ${DATA} --frames 4294967296)
  expect_status(2 ${p} --data-dir ${DATA} --frames 12junk)
  expect_status(2 ${p} --data-dir ${DATA} --seed -1)
  expect_status(2 ${p} --bogus)
  expect_status(0 ${p} --help)
endforeach()
expect_status(2 ${HEADLESS} --windowed 1280x720)
expect_status(2 ${HEADLESS} --soak 0)
if(GAME)
  # A screenshot that cannot be written fails the run (an off-screen window; without OpenGL
  # the game exits 1 before it gets that far, which this accepts as well).
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{SDL_AUDIODRIVER} dummy)
  if(EXISTS /dev/full)
    expect_status(1 ${GAME} --data-dir ${DATA} --scene Game --frames 2 --windowed 320x240
                  --screenshot /dev/full)
  endif()
  expect_status(2 ${GAME} --windowed 4294967616x720)
  expect_status(2 ${GAME} --windowed 320x240junk)
  expect_status(2 ${GAME} --windowed 16384x16384)
  expect_status(2 ${GAME} --dt 0.02)
endif()
