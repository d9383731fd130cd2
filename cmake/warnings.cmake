# The project's own code builds clean with the common warnings on; a warning
# found is fixed in the code, not switched off here.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
endif()
