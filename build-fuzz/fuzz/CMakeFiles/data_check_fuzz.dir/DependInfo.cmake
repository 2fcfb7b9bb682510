
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/layers/fuzz/data_check_fuzz.cpp" "fuzz/CMakeFiles/data_check_fuzz.dir/data_check_fuzz.cpp.o" "gcc" "fuzz/CMakeFiles/data_check_fuzz.dir/data_check_fuzz.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/layers/build-fuzz/fuzz/CMakeFiles/talvo_fuzz_core.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
