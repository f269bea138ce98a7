# The arrows between the layers of src/: every layer includes only layers below it, and
# links exactly the layers it includes (the lines of src/CMakeLists.txt and
# src/ui/qt/CMakeLists.txt), so that the build holds the picture and a new include that
# points up or sideways fails here, not in review. The operations' layers also show no
# message box: what the user is told goes up to the front ends.
#
#   cmake -DSRC=<repo>/src -P layer_arrows.cmake

cmake_minimum_required(VERSION 3.25)

# The layers from the bottom up; a layer may include and link those of a lower rank.
# defs (class names, labels, presets) serves the other operations, so it sits below them.
set(rank_text 0)
set(rank_host 1)
# the machine: files, mapping, locks, temporaries, the user's folders
set(rank_os 1)
set(rank_store 2)
set(rank_defs 3)
set(rank_search 4)
set(rank_edit 4)
set(rank_csv 4)
set(rank_cardindex 5)
# backup keeps and restores the folder's files around the operations' whole-file writes.
set(rank_backup 5)
set(rank_app 6)
set(rank_ui 7)
set(rank_ui/qt 8)
set(rank_cli 8)

# The library each layer is built as, and the one its files go into.
set(target_ui/qt mogura_qt)
set(target_cli mogura)

if(NOT SRC)
  message(FATAL_ERROR "layer_arrows.cmake: give -DSRC=<the src folder>")
endif()

set(faults "")

# Layer folders: every folder of src/ holding sources, ui/qt apart from ui.
file(GLOB_RECURSE all_sources RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(layers "")
foreach(f IN LISTS all_sources)
  get_filename_component(dir ${f} DIRECTORY)
  list(APPEND layers ${dir})
endforeach()
list(REMOVE_DUPLICATES layers)

# The link lines: mogura_layer(NAME DIR DEPS...) and target_link_libraries(TARGET ... DEPS...).
file(READ ${SRC}/CMakeLists.txt cmake_text)
file(READ ${SRC}/ui/qt/CMakeLists.txt qt_cmake_text)
string(APPEND cmake_text "\n${qt_cmake_text}")
string(REGEX REPLACE "#[^\n]*" "" cmake_text "${cmake_text}")
string(REGEX MATCHALL "(mogura_layer|target_link_libraries)\\([^)]*\\)" calls "${cmake_text}")

function(links_of layer out)
  set(result "")
  set(target "mogura_${layer}")
  if(DEFINED target_${layer})
    set(target ${target_${layer}})
  endif()
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^[a-z_]+\\(|\\)$" "" args "${call}")
    string(REGEX REPLACE "[ \t\n]+" ";" args "${args}")
    list(FILTER args EXCLUDE REGEX "^$|^PUBLIC$|^PRIVATE$|^INTERFACE$")
    list(GET args 0 name)
    if(NOT name STREQUAL target)
      continue()
    endif()
    list(REMOVE_AT args 0)
    if(call MATCHES "^mogura_layer")
      list(REMOVE_AT args 0)  # the folder
    endif()
    foreach(dep IN LISTS args)
      if(dep MATCHES "^mogura_(.+)$")
        set(dep_layer ${CMAKE_MATCH_1})
        if(dep_layer STREQUAL "qt")
          set(dep_layer ui/qt)
        endif()
        list(APPEND result ${dep_layer})
      endif()
    endforeach()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

foreach(layer IN LISTS layers)
  if(NOT DEFINED rank_${layer})
    list(APPEND faults "src/${layer} is a layer without a place in tests/layer_arrows.cmake")
    continue()
  endif()
  file(GLOB sources ${SRC}/${layer}/*.h ${SRC}/${layer}/*.cpp)
  set(included "")
  foreach(f IN LISTS sources)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH rel ${SRC} ${f})
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "\"([a-z_/]+)/[^/\"]+\"")
        continue()
      endif()
      set(dep ${CMAKE_MATCH_1})
      if(dep STREQUAL layer)
        continue()
      endif()
      if(NOT DEFINED rank_${dep})
        list(APPEND faults "src/${rel} includes from ${dep}/, which is no layer")
      elseif(NOT rank_${dep} LESS rank_${layer})
        list(APPEND faults "src/${rel} includes from ${dep}/, which is not below ${layer}/")
      endif()
      list(APPEND included ${dep})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES included)

  links_of(${layer} linked)
  foreach(dep IN LISTS included)
    if(NOT dep IN_LIST linked)
      list(APPEND faults "${layer}/ includes from ${dep}/ but does not link it")
    endif()
  endforeach()
  foreach(dep IN LISTS linked)
    if(NOT dep IN_LIST included)
      list(APPEND faults "${layer}/ links ${dep} but includes nothing of it")
    elseif(NOT rank_${dep} LESS rank_${layer})
      list(APPEND faults "${layer}/ links ${dep}, which is not below it")
    endif()
  endforeach()
endforeach()

# The operations and the layers below them show no message box: they return or throw what
# the user is to be told (os::IoError, store::ChainStop, a result), and the front ends show
# it, each in its own way.
foreach(layer IN ITEMS os store defs search edit csv cardindex backup)
  file(GLOB sources ${SRC}/${layer}/*.h ${SRC}/${layer}/*.cpp)
  foreach(f IN LISTS sources)
    file(STRINGS ${f} calls REGEX "message_box[ \t]*\\(")
    if(calls)
      file(RELATIVE_PATH rel ${SRC} ${f})
      list(APPEND faults "src/${rel} shows a message box, which only the front ends do")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The layers' arrows do not hold:\n  ${text}")
endif()
list(LENGTH layers n)
message(STATUS "${n} layers, every include and link pointing down")
