# GetPluginFactory with its loaded-module holder, and the shell's system
# calls (the Windows shell, or the native build's stand-ins).
if(WIN32)
  add_library(halvo_factory_entry OBJECT factory_entry.cpp system_win32.cpp)
  target_link_libraries(halvo_factory_entry PUBLIC shell32)
else()
  add_library(halvo_factory_entry OBJECT factory_entry.cpp system_posix.cpp)
  set_property(SOURCE system_posix.cpp APPEND PROPERTY COMPILE_DEFINITIONS
               "HALVO_NATIVE_COMMON_FILES_DIR=\"${HALVO_NATIVE_COMMON_FILES_DIR}\"")
endif()
target_link_libraries(halvo_factory_entry PUBLIC vst3_interfaces vst3_hosting PRIVATE halvo_warnings)
