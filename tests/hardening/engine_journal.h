// The journaling build of the sound engine (the engine's own sources with
// its test journal, see tools/engine/test_journal.h): installing it where
// the product looks, and the lines it writes.
#pragma once

#include <string>

namespace hardening {

// Installs it as Halvo2.vst3 in the VST3 folder under commonFilesFolder.
// Returns the module path.
std::string InstallJournalEngine(const std::string& commonFilesFolder);

// Its lines for one load by the module hosting, and for its unload once
// every reference and every object is given back.
inline constexpr char kEngineLoadJournal[] = "load\nInitDll\n";
inline constexpr char kEngineUnloadJournal[] =
    "factory released\nExitDll: factory references 1, objects 0\nunload\n";

} // namespace hardening
