# tabulor_module: the plug-in as the host loads it, the whole of tabulor_plugin
# in one module named Tabulor in ${TABULOR_PLUGIN_DIR}. Only the five entry
# points are exported: on Linux through the version script (everything else
# is hidden), on Windows through the .def file with plain stdcall names
# (--kill-at) and a statically linked runtime, so Tabulor.dll needs nothing
# beside it.
if(WIN32)
  add_library(tabulor_module MODULE ${PROJECT_SOURCE_DIR}/run/Tabulor.def)
  target_link_options(tabulor_module PRIVATE -Wl,--kill-at -Wl,--enable-stdcall-fixup
    -static -static-libgcc -static-libstdc++)
  set_target_properties(tabulor_module PROPERTIES SUFFIX ".dll")
else()
  add_library(tabulor_module MODULE ${PROJECT_SOURCE_DIR}/run/Tabulor.map)
  target_link_options(tabulor_module PRIVATE
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/run/Tabulor.map -Wl,--no-undefined)
  set_target_properties(tabulor_module PROPERTIES
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/run/Tabulor.map SUFFIX ".so")
endif()
target_link_libraries(tabulor_module PRIVATE
  $<LINK_LIBRARY:WHOLE_ARCHIVE,tabulor_plugin> tabulor_engine tabulor_platform)
set_target_properties(tabulor_module PROPERTIES
  OUTPUT_NAME Tabulor
  PREFIX ""
  LINKER_LANGUAGE CXX
  LIBRARY_OUTPUT_DIRECTORY ${TABULOR_PLUGIN_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${TABULOR_PLUGIN_DIR})

# The plug-in's own code is hidden by default; the entry points say otherwise.
set_target_properties(tabulor_plugin PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
