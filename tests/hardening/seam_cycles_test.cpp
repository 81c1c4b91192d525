// Load and unload cycles of the library while the sound engine is missing,
// and while it appears halfway through: each cycle loads a fresh copy,
// starts, registers, creates and destroys an instance of each effect
// through the creators that registration handed out, shuts down and frees
// the library. A missing module costs one error line
// per attempt and leaves nothing behind; once it is there, every cycle loads
// it once and unloads it at the library's detach. The process's handles (and
// on Windows its private memory) stay flat.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/hardening/process_counters.h"
#include "tests/hardening/seam_library.h"

namespace {

using namespace halvo::test;
using hardening::SeamLibrary;

constexpr int kCycles = 100;
constexpr int kWarmUpCycles = 10; // per stretch; counters are compared from then on
constexpr int kNever = -1;

struct CycleCase {
    const char* name;
    int installAt; // the cycle in which the module appears, or kNever
};

const CycleCase kCycleCases[] = {
    {"ModuleMissingThroughout", kNever},
    {"ModuleAppearsHalfway", kCycles / 2},
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.name; }

class LoadUnloadCycles : public ::testing::TestWithParam<CycleCase> {
protected:
    TempDir temp_;
    std::string folder_ = temp_.path() + kSeparator + "Common Files";
    std::string modulePath_ = modulePathUnder(folder_);
    std::string traceFile_ = temp_.path() + kSeparator + "trace.txt";
};

TEST_P(LoadUnloadCycles, LeaveNothingBehindAndLoadTheModuleOncePerCycleOnceItIsThere)
{
    createFolders(folder_);
    const std::string missing = errorLine(missingLibraryText(modulePath_));
    // The cycles without the module, and those with it, each do the same
    // work over and over: each stretch is watched on its own.
    const int installAt = GetParam().installAt;
    const int missingEnd = installAt == kNever ? kCycles : installAt;
    hardening::CounterWatch watch;
    bool installed = false;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        if (cycle == kWarmUpCycles)
            watch.begin("cycles without the module");
        if (cycle == missingEnd && installAt != kNever)
            watch.end();
        if (installAt != kNever && cycle == installAt + 1 + kWarmUpCycles)
            watch.begin("cycles with the module");
        Trace trace(traceFile_); // a fresh journal per cycle, so that reading it costs the same each time
        host::RecordingHost host;
        SeamLibrary seam(folder_);
        ASSERT_TRUE(seam.loaded());
        ASSERT_EQ(seam.startup(host.hostObject()), AAX_SUCCESS);
        const host::RegistrationRecord record = seam.registerWith(host);
        ASSERT_EQ(record.results.registerPlugin, AAX_SUCCESS);
        ASSERT_EQ(record.effects.size(), 2u);

        bool loadedThisCycle = false;
        for (std::size_t effect = 0; effect < 2; ++effect) {
            const auto create = hardening::CreatorOf(record.effects[effect]);
            ASSERT_NE(create, nullptr);
            AAX_IEffectParameters* instance = create();
            if (!installed) {
                ASSERT_EQ(instance, nullptr);
                ASSERT_EQ(visible(trace.fresh()), visible(missing)) << "one error line per failed attempt";
                if (cycle != installAt)
                    continue;
                // Installed while this copy of the library is loaded: the
                // next creation loads it, without the library being reloaded.
                hardening::InstallJournalEngine(folder_);
                installed = true;
                instance = create();
            }
            ASSERT_NE(instance, nullptr) << visible(trace.text());
            ASSERT_EQ(trace.fresh(), loadedThisCycle ? "" : hardening::kEngineLoadJournal)
                << "one load per cycle, at its first instance";
            loadedThisCycle = true;
            instance->Release();
        }

        ASSERT_EQ(seam.shutdown(host.hostObject()), AAX_SUCCESS);
        ASSERT_EQ(seam.canUnloadNow(), AAX_SUCCESS);
        ASSERT_EQ(host.referencesHeld(), 0);
        seam.unload();
        ASSERT_EQ(trace.fresh(), installed ? hardening::kEngineUnloadJournal : "")
            << "the module is unloaded at the library's detach, and only when it was loaded";
    }

    watch.end();
}

INSTANTIATE_TEST_SUITE_P(, LoadUnloadCycles, ::testing::ValuesIn(kCycleCases),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
