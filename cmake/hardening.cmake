# The distribution's hardening for optimised builds: checked string and memory
# calls, stack protector, position-independent executables and read-only
# relocations bound at start-up. Sanitizer builds keep their own checks, which
# the checked calls would bypass.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT RENAMER_SANITIZE AND NOT RENAMER_BUILD_FUZZ
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # Undefined first: some compilers define a level of their own by default.
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
                      "$<${optimised}:-fstack-protector-strong>")
  if(NOT APPLE)
    add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
  endif()
endif()
