# GetPluginFactory with its loaded-module holder.
add_library(halvo_factory_entry OBJECT factory_entry.cpp)
target_link_libraries(halvo_factory_entry PUBLIC vst3_interfaces PRIVATE halvo_warnings)
