# KWX_PYTHON_PRELOAD: what the system's Python must load first to import a
# module built with AddressSanitizer (empty for other builds). The sanitizer's
# runtime must come first; the C++ runtime with it, because Python does not
# link it and the sanitizer looks up the real __cxa_throw when it starts:
# without it the first exception the module throws aborts the process.
set(KWX_PYTHON_PRELOAD "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE sanitizer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
                  OUTPUT_VARIABLE cxx_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(KWX_PYTHON_PRELOAD "${sanitizer_runtime}:${cxx_runtime}")
endif()
