// The shipped Halvo2.aaxplugin loaded and unloaded many times in one process,
// as a host that scans and opens sessions does: load, ACFStartup, register,
// an instance of each effect made through its procedure-0 creator, started,
// run for a block, told of a latency change, stopped and destroyed,
// ACFShutdown, free. The journaling engine in the common VST3 folder shows
// every cycle loading it once and unloading it at the product's detach,
// ExitDll after its factory's last reference came back and with no object
// of it alive. The process's handles and (Windows) private memory stay flat;
// on the native build LeakSanitizer (the asan preset) watches the memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/aax/AAX_EntryPoints.h"
#include "tests/hardening/common_files.h"
#include "tests/hardening/engine_journal.h"
#include "tests/hardening/process_counters.h"
#include "tests/support/support.h"
#include "tools/host/instance_host.h"
#include "tools/host/recording_host.h"

namespace {

using namespace halvo::test;

// About 20 ms a cycle under Wine and 7 ms under AddressSanitizer: 500
// cycles stay within seconds.
constexpr int kCycles = 500;
constexpr int kWarmUpCycles = 20;

TEST(ProductLoadCycles, EachCycleLoadsTheEngineOnceAndUnloadsItAtDetachLeavingNothingBehind)
{
    hardening::CommonFilesFolder common;
    hardening::InstallJournalEngine(common.path());
    TempDir temp;
    const std::string traceFile = temp.path() + kSeparator + "trace.txt";
    host::RunSettings settings;
    settings.blocks = 1;
    hardening::CounterWatch watch;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        if (cycle == kWarmUpCycles)
            watch.begin(std::to_string(kCycles - kWarmUpCycles) + " cycles of the product");
        Trace trace(traceFile); // a fresh journal per cycle
        {
            Library product(systemPath(HALVO_PRODUCT));
            ASSERT_TRUE(product.loaded());
            const auto startup = product.function<ACFStartupProc>("ACFStartup");
            const auto shutdown = product.function<ACFShutdownProc>("ACFShutdown");
            const auto canUnloadNow = product.function<ACFCanUnloadNowProc>("ACFCanUnloadNow");
            const auto registerPlugin = product.function<ACFRegisterPluginProc>("ACFRegisterPlugin");
            ASSERT_TRUE(startup && shutdown && canUnloadNow && registerPlugin);

            host::RecordingHost host;
            ASSERT_EQ(startup(host.hostObject()), AAX_SUCCESS);
            const host::RegistrationRecord record = host::RegisterWith(host, registerPlugin);
            ASSERT_EQ(record.results.registerPlugin, AAX_SUCCESS);
            ASSERT_EQ(record.effects.size(), 2u);
            for (const host::EffectRecord& effect : record.effects) {
                std::string problem;
                std::unique_ptr<host::HostedInstance> instance = host::HostedInstance::create(effect, settings, problem);
                ASSERT_TRUE(instance) << effect.effectId << ": " << problem << "\n" << visible(trace.text());
                ASSERT_EQ(instance->start(), AAX_SUCCESS);
                instance->runBlock(0);
                ASSERT_EQ(instance->notifyLatencyChanged(), AAX_SUCCESS);
                ASSERT_EQ(instance->stop(), AAX_SUCCESS);
            }
            ASSERT_EQ(shutdown(host.hostObject()), AAX_SUCCESS);
            ASSERT_EQ(canUnloadNow(nullptr), AAX_SUCCESS);
            ASSERT_EQ(host.referencesHeld(), 0);
            ASSERT_EQ(trace.fresh(), hardening::kEngineLoadJournal) << "one load for both instances, kept until detach";
        }
        ASSERT_EQ(trace.fresh(), hardening::kEngineUnloadJournal);
    }
    watch.end();
}

} // namespace
