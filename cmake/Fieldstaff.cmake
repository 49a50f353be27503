# Shared build helpers.

# Warnings are errors in the client's own code and in the platform layer.
function(fieldstaff_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
endfunction()

# Every source file below a folder (new files are picked up at the next build).
function(fieldstaff_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()
