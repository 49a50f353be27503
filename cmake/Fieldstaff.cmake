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

# Test programs are compiled a few sources at a time as one unit: most of a test file's
# compile time goes to the headers and templates every test file shares (gtest, JSON, the
# harness), which a merged unit compiles once. A larger batch saves more but leaves fewer
# units to spread over the cores, and a change to one file recompiles its whole batch.
option(FIELDSTAFF_UNITY_TESTS "Compile the test programs' sources in merged batches" ON)
set(FIELDSTAFF_UNITY_BATCH 6 CACHE STRING "Test sources merged into one compile unit")
function(fieldstaff_unity target)
  if(FIELDSTAFF_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${FIELDSTAFF_UNITY_BATCH})
    # A test fixture in a file's anonymous namespace is still private to that file when the
    # file is included into a merged unit; GCC warns for every test derived from one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The test and benchmark programs carry their debug information: lld links them in a
# fraction of the default linker's time (and on several threads).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" FIELDSTAFF_HAVE_LLD)
option(FIELDSTAFF_USE_LLD "Link with lld (scripts/setup installs it)" ${FIELDSTAFF_HAVE_LLD})
if(FIELDSTAFF_USE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
