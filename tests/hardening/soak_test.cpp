// A soak of one loaded library: 32 threads create, start, run, stop and
// destroy instances of both effects for a bounded number of rounds, all
// starting at once so that their first creations race for the first load,
// while another thread keeps an instance of each effect and sends it latency
// notifications (each a write into the effect entry that every instance
// shares) and a thread of its own registers again and again (which reads
// those entries), the two overlapping for the registrar's whole run. At the
// end exactly one load happened, every instance was made, and once the
// library is freed the engine's journal shows every reference and object
// given back. Run under ThreadSanitizer on the tsan preset.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/hardening/seam_library.h"
#include "tools/host/instance_host.h"

namespace {

using namespace halvo::test;
using hardening::SeamLibrary;

constexpr int kWorkers = 32;
// Rounds per worker, each one instance of each effect: enough for every
// worker to overlap the others many times; under Wine the soak takes a few
// seconds.
constexpr int kRounds = 25;
// Registrations made while notifications are being sent, at the least; the
// registrar goes on while workers are left.
constexpr int kRegistrationsWhileNotifying = 64;

struct Tally {
    std::atomic<int> made{0};
    std::atomic<int> failed{0};
    std::atomic<int> notifications{0};
    std::atomic<int> failedNotifications{0};
    std::atomic<int> registrations{0};
    std::atomic<int> failedRegistrations{0};
};

// One instance's whole life; false when any step fails.
bool liveOnce(const host::EffectRecord& effect, const host::RunSettings& settings)
{
    std::string problem;
    std::unique_ptr<host::HostedInstance> instance = host::HostedInstance::create(effect, settings, problem);
    if (!instance || instance->start() != AAX_SUCCESS)
        return false;
    instance->runBlock(0);
    return instance->stop() == AAX_SUCCESS;
}

TEST(InstanceSoak, ThreadsMakeAndEndInstancesWhileLatencyChangesWithOneLoadAndEverythingGivenBack)
{
    TempDir temp;
    const std::string folder = temp.path() + kSeparator + "Common Files";
    hardening::InstallJournalEngine(folder);
    Trace trace(temp.path() + kSeparator + "trace.txt");
    host::RecordingHost host;
    SeamLibrary seam(folder);
    ASSERT_TRUE(seam.loaded());
    ASSERT_EQ(seam.startup(host.hostObject()), AAX_SUCCESS);
    const host::RegistrationRecord record = seam.registerWith(host);
    ASSERT_EQ(record.results.registerPlugin, AAX_SUCCESS);
    ASSERT_EQ(record.effects.size(), 2u);

    host::RunSettings settings;
    settings.maxSamples = 64;
    settings.blocks = 1;
    Tally tally;
    std::latch start(kWorkers + 2);
    std::atomic<int> workersLeft{kWorkers};
    std::atomic<bool> notifying{false};  // the notifier holds its instances (or gave up)
    std::atomic<bool> registering{true}; // the registrar is still at work

    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w)
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round)
                for (std::size_t e = 0; e < record.effects.size(); ++e) {
                    // Half the workers start with the other effect.
                    const host::EffectRecord& effect = record.effects[(e + static_cast<std::size_t>(w)) % 2];
                    (liveOnce(effect, settings) ? tally.made : tally.failed)++;
                }
            workersLeft--;
        });
    // The notifier: latency notifications for as long as the registrar runs.
    threads.emplace_back([&] {
        start.arrive_and_wait();
        std::vector<std::unique_ptr<host::HostedInstance>> held;
        for (const host::EffectRecord& effect : record.effects) {
            std::string problem;
            auto instance = host::HostedInstance::create(effect, settings, problem);
            if (!instance || instance->start() != AAX_SUCCESS) {
                tally.failedNotifications++;
                notifying = true;
                return;
            }
            held.push_back(std::move(instance));
        }
        notifying = true;
        for (int n = 0; registering.load() || n < 100; ++n) {
            for (auto& instance : held)
                (instance->notifyLatencyChanged() == AAX_SUCCESS ? tally.notifications : tally.failedNotifications)++;
            std::this_thread::yield();
        }
    });
    // The registrar: registrations while workers are left, and enough of
    // them while notifications are sent.
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int whileNotifying = 0; workersLeft.load() > 0 || whileNotifying < kRegistrationsWhileNotifying;) {
            const bool during = notifying.load();
            host::RecordingHost another;
            const host::RegistrationRecord again = seam.registerWith(another);
            (again.results.registerPlugin == AAX_SUCCESS && another.referencesHeld() == 0 ? tally.registrations
                                                                                          : tally.failedRegistrations)++;
            if (during)
                ++whileNotifying;
        }
        registering = false;
    });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(tally.failed.load(), 0);
    EXPECT_EQ(tally.made.load(), kWorkers * kRounds * 2);
    EXPECT_EQ(tally.failedNotifications.load(), 0);
    EXPECT_GT(tally.notifications.load(), 0);
    EXPECT_EQ(tally.failedRegistrations.load(), 0);
    EXPECT_GE(tally.registrations.load(), kRegistrationsWhileNotifying);
    const HalvoSeamCounts seen = seam.counts();
    EXPECT_EQ(seen.opens, 1) << "exactly one load";
    EXPECT_EQ(seen.folderQueries, 1);
    EXPECT_EQ(trace.fresh(), hardening::kEngineLoadJournal) << "no error line, no second load";

    EXPECT_EQ(seam.shutdown(host.hostObject()), AAX_SUCCESS);
    EXPECT_EQ(seam.canUnloadNow(), AAX_SUCCESS) << "an instance object outlived the soak";
    EXPECT_EQ(host.referencesHeld(), 0);
    seam.unload();
    EXPECT_EQ(trace.fresh(), hardening::kEngineUnloadJournal) << "a reference or an object was not given back";
}

} // namespace
