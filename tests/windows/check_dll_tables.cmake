# The DLL as a host's loader sees it, read with objdump -p: the export table holds exactly
# plugMain and SetLogCallback, undecorated, and every imported DLL is a system DLL that every
# Windows has (no MinGW runtime DLL such as libstdc++-6.dll or libwinpthread-1.dll).
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DDLL=OrvoGold.dll -P check_dll_tables.cmake
set(expected_exports SetLogCallback plugMain)
set(allowed_imports KERNEL32.dll msvcrt.dll OPENGL32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE tables RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed (${status})")
endif()

# Export names: the lines "\t[   0] Name" after "[Ordinal/Name Pointer] Table".
set(exports "")
string(FIND "${tables}" "[Ordinal/Name Pointer] Table" at)
if(at GREATER -1)
  string(SUBSTRING "${tables}" ${at} -1 rest)
  string(REGEX REPLACE "\n[ \t]*\n.*" "" rest "${rest}")  # up to the first empty line
  string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${rest}")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
    list(APPEND exports "${name}")
  endforeach()
endif()
list(SORT exports)

string(REGEX MATCHALL "DLL Name: [^\n]+" import_lines "${tables}")
set(imports "")
foreach(line IN LISTS import_lines)
  string(REGEX REPLACE "^DLL Name: " "" name "${line}")
  list(APPEND imports "${name}")
endforeach()

message(STATUS "exports: ${exports}")
message(STATUS "imports: ${imports}")

if(NOT exports STREQUAL expected_exports)
  message(FATAL_ERROR "exports are [${exports}], expected exactly [${expected_exports}]")
endif()
if(imports STREQUAL "")
  message(FATAL_ERROR "no import table found in ${DLL}")
endif()
foreach(name IN LISTS imports)
  string(TOUPPER "${name}" upper)
  set(known FALSE)
  foreach(allowed IN LISTS allowed_imports)
    string(TOUPPER "${allowed}" allowed_upper)
    if(upper STREQUAL allowed_upper)
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    message(FATAL_ERROR "${DLL} imports ${name}, which is not one of the allowed system DLLs [${allowed_imports}]")
  endif()
endforeach()
