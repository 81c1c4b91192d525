// Stand-in for the GUI toolkit's platform layer, which the module starts
// with its first initialisation and stops with its last. No editor is drawn
// by this project, so the layer only keeps its state.
#pragma once

namespace VSTGUI::Platform {

// Starts the layer for the library's instance handle; false on failure.
bool init(void* instance);
void exit();
bool isRunning();

} // namespace VSTGUI::Platform
