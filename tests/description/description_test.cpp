// The product's description and its getter, read the way the wrapper reads
// them: through GetPluginDescription only.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shell/description.h"

namespace {

bool allZero(const Steinberg::TUID id)
{
    for (int i = 0; i < 16; ++i)
        if (id[i] != 0)
            return false;
    return true;
}

// Makes a C string comparable by content, since EXPECT_EQ on two char pointers would compare
// addresses. Building a std::string from null is undefined, so null becomes a visible marker
// instead.
std::string str(const char* text) { return text != nullptr ? text : "<null>"; }

// This case must run first in its process: gtest runs cases in their
// order of definition, and ctest starts each case in a process of its own.
TEST(PluginDescription, ClassIdsAreZeroUntilTheFirstCallThenFilledOnce)
{
    // Reads the global array directly, because going through the getter would already trigger the
    // copy whose absence is checked here.
    for (const auto& entry : gEffectDescriptions)
        EXPECT_TRUE(allZero(entry.processorClassId));

    AAXWrapper_PluginDescription* description = GetPluginDescription();
    ASSERT_EQ(description, &gPluginDescription);
    EXPECT_EQ(0, std::memcmp(description->effects[0].processorClassId, gInstrumentProcessorClassId.data(), 16));
    EXPECT_EQ(0, std::memcmp(description->effects[1].processorClassId, gFxProcessorClassId.data(), 16));
    // The getter copies into entries 0 and 1 only; the end entry has to stay zero.
    EXPECT_TRUE(allZero(description->effects[2].processorClassId));
    EXPECT_FALSE(allZero(description->effects[0].processorClassId));
    // Fails if both entries were filled from the same class ID.
    EXPECT_NE(0, std::memcmp(description->effects[0].processorClassId, description->effects[1].processorClassId, 16));
}

TEST(PluginDescription, LaterCallsReturnTheSameAddressAndChangeNothing)
{
    AAXWrapper_PluginDescription* first = GetPluginDescription();
    // Plays the wrapper's part: these two nonzero values would be lost if a later call rebuilt or
    // reset the entries.
    first->effects[0].latency = 123;
    first->effects[1].latency = 45;
    // A byte snapshot of all three entries, so a write to a field that is not named below shows as
    // well.
    std::vector<unsigned char> before(sizeof gEffectDescriptions);
    std::memcpy(before.data(), gEffectDescriptions, before.size());
    const AAXWrapper_PluginDescription packageBefore = gPluginDescription;

    AAXWrapper_PluginDescription* second = GetPluginDescription();
    EXPECT_EQ(first, second);
    EXPECT_EQ(0, std::memcmp(before.data(), gEffectDescriptions, before.size()));
    EXPECT_EQ(0, std::memcmp(&packageBefore, &gPluginDescription, sizeof packageBefore));
    EXPECT_EQ(123, second->effects[0].latency);
    EXPECT_EQ(45, second->effects[1].latency);
    // The array is global, so the initial latency is put back for cases that run later in the same
    // process.
    first->effects[0].latency = 0;
    first->effects[1].latency = 0;
}

TEST(PluginDescription, ConcurrentFirstCallsAllSeeBothClassIdsComplete)
{
    constexpr int kThreads = 32;
    std::array<AAXWrapper_PluginDescription*, kThreads> seen{};
    // Each thread writes its own element, which needs no lock because the elements are separate
    // objects. A std::vector<bool> would pack neighbours into shared bytes and make these writes
    // race.
    std::array<bool, kThreads> complete{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([i, &seen, &complete] {
            AAXWrapper_PluginDescription* d = GetPluginDescription();
            seen[i] = d;
            // Compared inside the thread, straight after its own call returns; a check after the
            // joins could not show a caller that got the pointer before the copy was complete.
            complete[i] = std::memcmp(d->effects[0].processorClassId, gInstrumentProcessorClassId.data(), 16) == 0 &&
                          std::memcmp(d->effects[1].processorClassId, gFxProcessorClassId.data(), 16) == 0;
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(&gPluginDescription, seen[i]);
        EXPECT_TRUE(complete[i]) << "thread " << i;
    }
}

TEST(PluginDescription, PackageValues)
{
    const AAXWrapper_PluginDescription* d = GetPluginDescription();
    EXPECT_EQ("Tolm", str(d->manufacturerName));
    EXPECT_EQ("Halvo 2", str(d->productName));
    // Written as a number so the byte order is pinned: 'T' is 0x54 and has to be the most
    // significant byte.
    EXPECT_EQ(0x544F4C4Du, d->manufacturerId); // 'TOLM'
    EXPECT_EQ(1, d->packageVersion);
    EXPECT_EQ(nullptr, d->resourceName);
    EXPECT_EQ(&gEffectDescriptions[0], d->effects);
}

// Holds the values given per effect; those that both effects share are checked as constants in the
// test body.
struct EffectCase {
    int index;
    const char* effectId;
    const char* name;
    std::uint32_t nativeTypeId;
    std::uint32_t audioSuiteTypeId;
    std::int32_t inputChannels;
    std::uint32_t productId;
    const char* category;
};

class ProductEffect : public ::testing::TestWithParam<EffectCase> {};

TEST_P(ProductEffect, HasItsValues)
{
    const EffectCase& c = GetParam();
    const AAXWrapper_EffectDescription& e = GetPluginDescription()->effects[c.index];
    EXPECT_EQ(str(c.effectId), str(e.effectId));
    EXPECT_EQ(str(c.name), str(e.name));
    EXPECT_EQ(c.nativeTypeId, e.nativeTypeId);
    EXPECT_EQ(c.audioSuiteTypeId, e.audioSuiteTypeId);
    EXPECT_EQ(c.inputChannels, e.inputChannels);
    EXPECT_EQ(2, e.outputChannels);
    EXPECT_EQ(0, e.sideChainChannels);
    // An address comparison: both effects use the one list for input and for output.
    EXPECT_EQ(gMidiPorts, e.midiInputPorts);
    EXPECT_EQ(gMidiPorts, e.midiOutputPorts);
    EXPECT_EQ(nullptr, e.auxOutputs);
    EXPECT_EQ(nullptr, e.meters);
    EXPECT_EQ(c.productId, e.productId);
    EXPECT_EQ(str(c.category), str(e.category));
}

// A TEST_P body runs only for the values instantiated here. The last argument turns the index into
// the case name, so a failure reads as Instrument or Fx instead of a number.
INSTANTIATE_TEST_SUITE_P(
    BothEffects, ProductEffect,
    ::testing::Values(
        // Codes as numbers, so a byte-order slip in fourCharCode shows.
        EffectCase{0, "com.tolm.halvo2.AAX", "Halvo 2", 0x52544856u /*RTHV*/, 0x41534856u /*ASHV*/, 0, 0x546F3258u /*To2X*/, "Instrument"},
        EffectCase{1, "com.tolm.halvo2FX.AAX", "Halvo 2 FX", 0x52544876u /*RTHv*/, 0x41534876u /*ASHv*/, 2, 0x546F3259u /*To2Y*/, "Fx"}),
    [](const ::testing::TestParamInfo<EffectCase>& p) { return p.param.index == 0 ? "Instrument" : "Fx"; });

TEST(PluginDescription, EndEntryAndSharedMidiPortList)
{
    // Readers of the array stop at the null effectId, so this entry is what ends a walk over the
    // effects.
    const AAXWrapper_EffectDescription& end = GetPluginDescription()->effects[2];
    EXPECT_EQ(nullptr, end.effectId);
    EXPECT_EQ("Halvo 2", str(gMidiPorts[0].name));
    EXPECT_EQ(0xFFFFu, gMidiPorts[0].channelMask);
    EXPECT_EQ(nullptr, gMidiPorts[1].name);
}

} // namespace
