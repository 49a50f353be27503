# Shared build helpers.

# Warnings are errors in the client's own code and in the platform layer.
function(fieldstaff_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
  # GCC 12 at -O3 reports an overlapping copy inside the standard library for every
  # "text" + std::string (GCC bug 105329): a false alarm that would stop the Release build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Every source file below a folder (new files are picked up at the next build).
function(fieldstaff_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()
