# The Windows build (cross-built with MinGW-w64, cmake/mingw-w64-x86_64.cmake;
# tools/build-windows.sh). Included by the top-level CMakeLists.txt.
enable_language(RC)

# Tests of what only the POSIX systems have (block devices, mounts, FIFOs,
# signals, pipes and descriptors, programs run through the shell, the file
# store of the profile, ICU and iconv) are not built for Windows; Windows'
# own pieces have tests of their own (*_win32_test.cc), and the desktop
# program's settings in the registry are tested under Wine
# (tools/test-windows.sh).
set(SCRIVLET_POSIX_ONLY_TESTS
  settings/recovery_settings_test.cc
  cli/archive_cli_test.cc
  cli/cli_loop_device_test.cc
  cli/cli_output_test.cc
  cli/cli_signal_test.cc
  cli/cli_test.cc
  media/archive/peer_archives_test.cc
  media/drive_a_test.cc
  media/flux/flux_cli_test.cc
  media/flux/peer_flux_test.cc
  media/mountinfo_test.cc
  media/storage_stack_test.cc
  platform/atomic_file_test.cc
  platform/code_pages_test.cc
  platform/output_file_test.cc
  platform/registry_profile_test.cc
  platform/writable_path_test.cc
  recovery/existing_output_test.cc
  recovery/scan_worker_test.cc
  recovery/unicode_kinds_test.cc
  tools/damaged_imd_sample_test.cc
  tools/encoding_disk_test.cc
  tools/generated_resources_test.cc
  tools/sample_disk_test.cc
  ui/desktop_settings_test.cc)
list(TRANSFORM SCRIVLET_POSIX_ONLY_TESTS PREPEND ${CMAKE_SOURCE_DIR}/)

# The sources of a test program for Windows: `sources_var` (paths relative
# to the calling folder) without the POSIX-only tests, with the folder's
# *_win32_test.cc.
function(scrivlet_windows_test_sources sources_var)
  set(kept "")
  foreach(source IN LISTS ${sources_var})
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT path IN_LIST SCRIVLET_POSIX_ONLY_TESTS)
      list(APPEND kept ${source})
    endif()
  endforeach()
  file(GLOB windows_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_win32_test.cc)
  set(${sources_var} ${kept} ${windows_tests} PARENT_SCOPE)
endfunction()

# Gives every program under `dir` its resources (res/windows/); call once
# all targets exist. The desktop program is a windowed program with its
# icon and wxWidgets' resources; every other one has the manifest alone.
function(scrivlet_add_windows_resources dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL "scrivlet")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/res/windows/scrivlet.rc)
      set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    elseif(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/res/windows/program.rc)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    scrivlet_add_windows_resources(${subdir})
  endforeach()
endfunction()
