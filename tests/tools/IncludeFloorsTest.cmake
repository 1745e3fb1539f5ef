# cmake -DCHECK=<CheckIncludeFloors.cmake> -DWORK=<scratch folder> -P IncludeFloorsTest.cmake
# The floor check on a small tree of its own: quiet where every include keeps to its floor, and
# names file and line of each one that does not.
cmake_minimum_required(VERSION 3.25)

function(put rel)
  list(JOIN ARGN "\n" text)
  file(WRITE ${WORK}/src/${rel} "${text}\n")
endfunction()

function(run_check out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/src -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} ${rc} PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
put(core/Engine.h "#pragma once" "#include <vector>" "#include \"core/Log.h\"")
put(platform/Store.h "#include \"core/Engine.h\"" "#include \"platform/Ui.h\"")
put(engine/store/StoreService.cpp "#include \"StoreService.h\"" "#include \"engine/physics/W.h\""
    "#include \"platform/Store.h\"")
put(car/Fuel.cpp "#include \"Fuel.h\"" "#include \"player/Hand.h\"" "#include \"combat/Gun.h\""
    "#include \"core/Ref.h\"  // a<b" "#include <vector>")
put(engine/physics/World.cpp "#include <btBulletDynamicsCommon.h>"
    "#include <BulletCollision/CollisionShapes/btBoxShape.h>")
put(scenes/Game.cpp "#include \"engine/store/StoreService.h\"" "#include \"frontend/Pause.h\"")
put(desktop/App.cpp "#include \"scenes/Game.h\"" "#include \"tools/Soak.h\"" "#include <SDL2/SDL.h>"
    "#include <GL/gl.h>")
put(tools/Main.cpp "#include \"desktop/App.h\"")
run_check(rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a clean tree was refused:\n${text}")
endif()

# Each floor reaching up once, the game reaching into the engine, and the libraries that only
# the physics service and the desktop build may see.
put(core/Engine.h "#pragma once" "" "#include \"core/Log.h\"" "#include \"platform/Store.h\"")
put(platform/Input.h "// keys" "  #  include \"engine/services/input/InputService.h\"")
put(engine/store/FileStore.cpp "#include \"car/Fuel.h\"")
put(world/Road.cpp "#include \"core/Ref.h\"" "#include \"engine/roadmesh/RoadMeshService.h\"")
put(car/Oil.h "#include \"../engine/store/FileStore.h\"")
put(frontend/Menu.cpp "#include \"scenes/Menu.h\"")
put(scenes/Menu.cpp "#include \"desktop/App.h\"")
put(stray/Thing.h "#pragma once")
put(engine/services/Mixer.cpp "#include <cmath>" "#include <SDL2/SDL_audio.h>")
put(scenes/Shapes.cpp "#include <LinearMath/btVector3.h>")
run_check(rc text)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks its floors:\n${text}")
endif()
foreach(want "src/core/Engine.h:4: includes \"platform/Store.h\""
             "src/platform/Input.h:2: includes \"engine/services/input/InputService.h\""
             "src/engine/store/FileStore.cpp:1: includes \"car/Fuel.h\""
             "src/world/Road.cpp:2: includes \"engine/roadmesh/RoadMeshService.h\""
             "src/car/Oil.h:1: includes \"../engine/store/FileStore.h\""
             "src/frontend/Menu.cpp:1: includes \"scenes/Menu.h\""
             "src/scenes/Menu.cpp:1: includes \"desktop/App.h\""
             "src/stray/Thing.h:1: src/stray is on no floor"
             "src/engine/services/Mixer.cpp:2: includes <SDL2/SDL_audio.h>; only desktop"
             "src/scenes/Shapes.cpp:1: includes <LinearMath/btVector3.h>; only engine/physics"
             "10 include(s) break the floors")
  string(FIND "${text}" "${want}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the report lacks '${want}':\n${text}")
  endif()
endforeach()
# The clean files above stay unnamed.
foreach(clean src/platform/Store.h src/car/Fuel.cpp src/engine/physics/World.cpp
              src/desktop/App.cpp src/tools/Main.cpp)
  string(FIND "${text}" "${clean}" at)
  if(at GREATER_EQUAL 0)
    message(FATAL_ERROR "the report names ${clean}, which keeps to its floor:\n${text}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
