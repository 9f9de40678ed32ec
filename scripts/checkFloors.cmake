# Fails when a file includes across its floor:
# - the core (platform/, bus/, records/, link/, resources/) includes a Qt
#   header of any module but Core, SerialBus and SerialPort (widgets, print
#   support, GUI) or a header of the windows (app/, testing/, console/);
# - the register layer (bus/) includes anything of the project outside bus/
#   and platform/ (a service, the link, a record);
# - a record (records/) includes a service or the link (link/);
# - a message text is asked for by a bare number instead of its MsgId name.
#
#   cmake -DSOURCE_DIR=<tree> -DQT_CORE_HEADER_DIRS=<dir|dir|...> -P checkFloors.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
string(REPLACE "|" ";" qtDirs "${QT_CORE_HEADER_DIRS}")
set(coreModules QtCore QtSerialBus QtSerialPort)

set(faults "")

function(included_names file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*$" "\\1\\2" name "${line}")
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

function(is_core_qt_header header out)
  set(${out} FALSE PARENT_SCOPE)
  if(header MATCHES "^(Qt[A-Za-z]+)/")
    if(CMAKE_MATCH_1 IN_LIST coreModules)
      set(${out} TRUE PARENT_SCOPE)
    endif()
    return()
  endif()
  foreach(dir IN LISTS qtDirs)
    get_filename_component(module "${dir}" NAME)
    if(module IN_LIST coreModules AND EXISTS "${dir}/${header}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE coreFiles RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/platform/*.h" "${SOURCE_DIR}/platform/*.cpp"
  "${SOURCE_DIR}/bus/*.h" "${SOURCE_DIR}/bus/*.cpp"
  "${SOURCE_DIR}/link/*.h" "${SOURCE_DIR}/link/*.cpp"
  "${SOURCE_DIR}/records/*.h" "${SOURCE_DIR}/records/*.cpp"
  "${SOURCE_DIR}/resources/*.h" "${SOURCE_DIR}/resources/*.cpp")

foreach(file IN LISTS coreFiles)
  included_names("${SOURCE_DIR}/${file}" names)
  foreach(name IN LISTS names)
    string(SUBSTRING "${name}" 0 1 kind)
    string(SUBSTRING "${name}" 1 -1 header)
    if(kind STREQUAL "<")
      if(header MATCHES "^Q")
        is_core_qt_header("${header}" allowed)
        if(NOT allowed)
          list(APPEND faults "${file} includes <${header}>, which is not a Core, SerialBus or SerialPort header")
        endif()
      endif()
    elseif(header MATCHES "^(app|testing|console)/")
      list(APPEND faults "${file} includes the window header \"${header}\"")
    elseif(file MATCHES "^bus/" AND NOT header MATCHES "^(bus|platform)/")
      list(APPEND faults "${file} (register layer) includes \"${header}\" from a floor above it")
    elseif(file MATCHES "^records/" AND header MATCHES "^link/")
      list(APPEND faults "${file} (records) includes \"${header}\" from a floor above it")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE programFiles RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/platform/*.cpp" "${SOURCE_DIR}/bus/*.cpp" "${SOURCE_DIR}/link/*.cpp" "${SOURCE_DIR}/records/*.cpp"
  "${SOURCE_DIR}/resources/*.cpp" "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/testing/*.cpp"
  "${SOURCE_DIR}/console/*.cpp")
foreach(file IN LISTS programFiles)
  file(STRINGS "${SOURCE_DIR}/${file}" rawIds REGEX "MessageTable::text\\([ \t]*[0-9]")
  if(rawIds)
    list(APPEND faults "${file} asks for a message text by number instead of its MsgId name")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Floor check failed:\n  ${text}")
endif()
