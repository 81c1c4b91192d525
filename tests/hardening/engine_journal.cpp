// Installing the journaling build of the sound engine; see engine_journal.h.
#include "tests/hardening/engine_journal.h"

#include <filesystem>

#include "tests/support/support.h"

namespace hardening {

std::string InstallJournalEngine(const std::string& commonFilesFolder)
{
    namespace fs = std::filesystem;
    const std::string modulePath = halvo::test::modulePathUnder(commonFilesFolder);
    const fs::path target = fs::u8path(modulePath);
    fs::create_directories(target.parent_path());
    fs::copy_file(fs::u8path(halvo::test::systemPath(HALVO_JOURNAL_ENGINE)), target,
                  fs::copy_options::overwrite_existing);
    return modulePath;
}

} // namespace hardening
