# Keeps cpprestsdk inside the request layer: only src/net includes its headers
# (cpprest/..., pplx/...), directly or through a header of ours that does. Every other
# source of the module (src/) and of the verdan program (app/) must not, so the
# build fails on the first file that does.
#
#   cmake -DSOURCE_DIR=<tree> -P cmake/CheckIncludeBoundary.cmake
#
# Quoted includes are resolved against the including file's folder, <tree>/src and
# <tree>. The check reads the text of the files; it does not run the preprocessor,
# so an include behind a macro name is not seen.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckIncludeBoundary: SOURCE_DIR is not set")
endif()
set(inside "${SOURCE_DIR}/src/net/")

file(GLOB_RECURSE files LIST_DIRECTORIES false "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/app/*.h"
     "${SOURCE_DIR}/app/*.cpp")

# The includes of every file: "<name>" for angle brackets, the resolved path for
# quoted ones that exist in the tree.
set(all_headers "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(dir "${f}" DIRECTORY)
  set(inc "")
  set(n 0)
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      list(APPEND inc "<${CMAKE_MATCH_1}>")
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      foreach(base "${dir}" "${SOURCE_DIR}/src" "${SOURCE_DIR}")
        if(EXISTS "${base}/${name}")
          get_filename_component(resolved "${base}/${name}" ABSOLUTE)
          list(APPEND inc "${resolved}")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${f}" key)
  set(includes_${key} "${inc}")
endforeach()

# Files that bring cpprestsdk in: those including its headers, then, until nothing
# changes, those including one of ours that does.
set(bringers "")
foreach(f ${files})
  string(MAKE_C_IDENTIFIER "${f}" key)
  foreach(i ${includes_${key}})
    if(i MATCHES "^<(cpprest|pplx)/")
      list(APPEND bringers "${f}")
      set(why_${key} "${i}")
      break()
    endif()
  endforeach()
endforeach()
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(f ${files})
    list(FIND bringers "${f}" known)
    if(known GREATER -1)
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${f}" key)
    foreach(i ${includes_${key}})
      list(FIND bringers "${i}" found)
      if(found GREATER -1)
        list(APPEND bringers "${f}")
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${i}")
        set(why_${key} "${rel}")
        set(changed TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

set(outside "")
foreach(f ${bringers})
  string(FIND "${f}" "${inside}" at)
  if(NOT at EQUAL 0)
    string(MAKE_C_IDENTIFIER "${f}" key)
    file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
    string(APPEND outside "\n  ${rel} includes ${why_${key}}")
  endif()
endforeach()
if(outside)
  message(FATAL_ERROR "cpprestsdk headers are for src/net only (include net/NetRequest.h instead):${outside}")
endif()
