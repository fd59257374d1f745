# The libraries of src/ are layers, lowest first; the libraries of one layer sit side by side. Each
# library links only libraries of the layers below its own, so that nothing below the main window
# needs anything above it and CMake needs no cycle to link. A library of src/ that no layer names, or
# a link to the own layer or one above, fails the configure step.
set(QA_LAYERS
  "qa_platform"
  "qa_core"
  "qa_inquiry qa_order qa_sync"
  "qa_app"
  "quorlaagent")

# The libraries defined in the folders directly below src/.
function(qa_source_libraries result)
  set(libraries)
  get_property(folders DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    cmake_path(GET folder PARENT_PATH parent)
    if(NOT parent STREQUAL "${PROJECT_SOURCE_DIR}/src")
      continue()
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
        list(APPEND libraries ${target})
      endif()
    endforeach()
  endforeach()
  set(${result} ${libraries} PARENT_SCOPE)
endfunction()

function(qa_check_layers)
  set(level 0)
  set(layered)
  foreach(layer IN LISTS QA_LAYERS)
    string(REPLACE " " ";" names "${layer}")
    foreach(name IN LISTS names)
      set(level_${name} ${level})
      list(APPEND layered ${name})
    endforeach()
    math(EXPR level "${level} + 1")
  endforeach()

  qa_source_libraries(libraries)
  foreach(library IN LISTS libraries)
    if(NOT DEFINED level_${library})
      message(FATAL_ERROR "Layers: the library ${library} of src/ belongs to no layer; add it to QA_LAYERS "
                          "in cmake/Layers.cmake.")
    endif()
  endforeach()

  foreach(target IN LISTS layered)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(DEFINED level_${link} AND NOT level_${link} LESS level_${target})
        message(FATAL_ERROR "Layers: ${target} links ${link}, which is not in a layer below its own "
                            "(see cmake/Layers.cmake).")
      endif()
    endforeach()
  endforeach()
endfunction()
