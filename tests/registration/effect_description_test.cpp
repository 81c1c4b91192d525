// One effect as the host is given it: context fields with their numbers,
// properties in order, procedures, meters and resources; the category
// words; and the channel counts that have a stem format.
#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <string>
#include <vector>

#include "platform/aaxwrapper/aaxwrapper_creators.h"
#include "platform/aaxwrapper/aaxwrapper_describe.h"
#include "platform/aaxwrapper/aaxwrapper_layout.h"
#include "platform/aaxwrapper/aaxwrapper_process.h"
#include "tests/registration/registration_support.h"

namespace {

using regtest::FieldList;
using regtest::MakeEffect;
using regtest::PropertyList;
using regtest::TestPlugin;

// Registers test descriptions in-process with a recording host and compares the resulting record
// with literal expectations. A registration test fills a TestPlugin, passes it to
// regtest::Register and reads the returned record; FieldList and PropertyList turn parts of it
// into one string, so a single comparison covers numbers, order and content. The suites for
// category words and channel counts mostly call the wrapper's conversion functions directly. Port,
// aux and meter lists are raw arrays ended by an entry with a null name, and descriptions only
// point to them, so they must outlive the registration.
const AAXWrapper_MidiPortDescription kTwoPorts[] = {{"Keys", 0x0001}, {"Pads", 0xFFFF}, {nullptr, 0}};
const AAXWrapper_MidiPortDescription kOnePort[] = {{"Out", 0x00F0}, {nullptr, 0}};
const AAXWrapper_MidiPortDescription kNoPorts[] = {{nullptr, 0}};
// A count of -1 stands for the effect's own output count, so with the two outputs from MakeEffect
// "Aux Main" is registered with 2 channels.
const AAXWrapper_AuxOutputDescription kAux[] = {{"Aux Mono", 1}, {"Aux Main", -1}, {nullptr, 0}};
// The last two numbers come back as properties in reverse order: 3, 1 of "In" is recorded as 200=1
// 201=3.
const AAXWrapper_MeterDescription kMeters[] = {{"In", fourCharCode("mIn "), 3, 1}, {"Out", fourCharCode("mOut"), 4, 2},
                                               {nullptr, 0, 0, 0}};
const AAXWrapper_MeterDescription kNoMeters[] = {{nullptr, 0, 0, 0}};

// The result refers into r, so r must outlive it. ASSERT_EQ cannot be used in a function that
// returns a value; a wrong count is therefore only recorded as a failure, and the static empty
// record gives the caller something valid to read until its own ASSERT on the component count
// stops the test.
const host::EffectRecord& onlyEffect(const host::RegistrationRecord& r)
{
    EXPECT_EQ(1u, r.effects.size());
    static const host::EffectRecord none;
    return r.effects.empty() ? none : r.effects[0];
}

TEST(EffectDescription, EveryListBecomesFieldsNumberedInOrder)
{
    TestPlugin plugin;
    plugin.resourceName = "Test.xml";
    AAXWrapper_EffectDescription e = MakeEffect("test.full");
    e.name = "Full";
    e.category = "Instrument";
    e.sideChainChannels = 1;
    e.midiInputPorts = kTwoPorts;
    e.midiOutputPorts = kOnePort;
    e.auxOutputs = kAux;
    e.meters = kMeters;
    e.latency = 512; // as the wrapper leaves it after a latency notification
    plugin.effects = {e};
    const host::RegistrationRecord r = regtest::Register(plugin);
    ASSERT_EQ(AAX_SUCCESS, *r.results.registerPlugin);
    const host::EffectRecord& effect = onlyEffect(r);

    EXPECT_EQ(std::vector<std::string>{"Full"}, effect.names);
    EXPECT_EQ(std::vector<std::uint32_t>{0x800}, effect.categories);
    ASSERT_EQ(1u, effect.components.size());
    const host::ComponentRecord& component = effect.components[0];
    // Each port and each aux output takes a field of its own, while all meters share one. The
    // digit after "midi" is the node type, 0 for input and 1 for output, and masks print in
    // decimal: 0xFFFF as 65535, 0x00F0 as 240.
    EXPECT_EQ("0 privateData(8), 1 audioBufferLength, 2 audioIn, 3 audioOut, 4 sideChainIn, "
              "5 midi0(Keys,1), 6 midi0(Pads,65535), 7 midi1(Out,240), "
              "8 aux(Aux Mono,1ch), 9 aux(Aux Main,2ch), 10 meters[" +
                  std::to_string(fourCharCode("mIn ")) + "," + std::to_string(fourCharCode("mOut")) + "]",
              FieldList(component));

    // The instance numbers its fields from the same entry the same way.
    const AAXWrapper_ContextLayout layout = AAXWrapper_ComputeLayout(e);
    // Each start is the previous one plus the length of the list before it: one side chain at 4,
    // two inputs from 5, one output at 7, two aux outputs from 8, meters at 10.
    EXPECT_EQ(4, layout.sideChain);
    EXPECT_EQ(5, layout.firstMidiIn);
    EXPECT_EQ(7, layout.firstMidiOut);
    EXPECT_EQ(8, layout.firstAuxOut);
    EXPECT_EQ(10, layout.meters);
    EXPECT_EQ(2 + 1 + 2, layout.outputChannelCount); // the -1 aux counts as outputChannels

    ASSERT_EQ(1u, component.processProcs.size());
    EXPECT_EQ(&AAXWrapper_ProcessProc, component.processProcs[0].proc);
    const std::string stereo = std::to_string(AAX_eStemFormat_Stereo);
    // The string also fixes the order of the properties. TSTM comes from TestPlugin::build, TprT,
    // TnaT and TasT come from MakeEffect, and 512 is the latency set above.
    EXPECT_EQ("11=" + std::to_string(fourCharCode("TSTM")) + " 12=" + std::to_string(fourCharCode("TprT")) +
                  " 60=1 56=512 51=" + stereo + " 52=" + stereo + " 116=1 13=" + std::to_string(fourCharCode("TnaT")) +
                  " 14=" + std::to_string(fourCharCode("TasT")),
              PropertyList(component.processProcs[0].properties));

    ASSERT_EQ(2u, effect.procedures.size());
    EXPECT_EQ(kAAX_ProcPtrID_Create_EffectParameters, effect.procedures[0].id);
    EXPECT_EQ(reinterpret_cast<void*>(ParametersCreatorForEffect(0)), effect.procedures[0].fn);
    EXPECT_EQ(kAAX_ProcPtrID_Create_EffectGUI, effect.procedures[1].id);
    EXPECT_EQ(reinterpret_cast<void*>(&NewEffectGUI), effect.procedures[1].fn);

    ASSERT_EQ(1u, effect.resources.size());
    EXPECT_EQ(1, effect.resources[0].type);
    EXPECT_EQ("Test.xml", effect.resources[0].info);

    ASSERT_EQ(2u, effect.meters.size());
    EXPECT_EQ(fourCharCode("mIn "), effect.meters[0].id);
    EXPECT_EQ("In", effect.meters[0].name);
    EXPECT_EQ("200=1 201=3", PropertyList(effect.meters[0].properties));
    EXPECT_EQ(fourCharCode("mOut"), effect.meters[1].id);
    EXPECT_EQ("200=2 201=4", PropertyList(effect.meters[1].properties));
    // A failed host call can be reported while registration still returns AAX_SUCCESS, so the
    // result alone would not show that every call went through.
    EXPECT_TRUE(r.failedAssertions.empty());
}

// Which fields and stem properties an entry's channel counts and lists give.
struct LayoutCase {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    std::int32_t inputChannels;
    std::int32_t outputChannels;
    const AAXWrapper_MidiPortDescription* midiIn;
    const AAXWrapper_MeterDescription* meters;
    const AAXWrapper_AuxOutputDescription* aux;
    const char* fields;
    const char* stemProperties; // 51 and 52 as "51=channels 52=channels", "-" when not set
};

// Picks the two stem properties out of the list in recorded order and turns each format back into
// a channel count, so MonoInSixOut reads "51=1 52=6". A property set to the None format prints
// "none", which keeps it apart from a property that was not set at all.
std::string stemProperties(const std::vector<host::PropertyRecord>& properties)
{
    std::string out;
    for (const host::PropertyRecord& p : properties)
        if (p.id == AAX_eProperty_InputStemFormat || p.id == AAX_eProperty_OutputStemFormat) {
            const std::int32_t channels = AAX_StemFormatChannelCount(p.value);
            out += (out.empty() ? "" : " ") + std::to_string(p.id) + "=" +
                   (p.value == AAX_eStemFormat_None ? std::string("none") : std::to_string(channels));
        }
    return out.empty() ? "-" : out;
}

const AAXWrapper_AuxOutputDescription kAuxAll[] = {{"Aux", -1}, {nullptr, 0}};
const AAXWrapper_AuxOutputDescription kAux12[] = {{"Aux", 12}, {nullptr, 0}};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase; without it a failing case would print as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class EffectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(EffectLayout, GivesTheseFields)
{
    const LayoutCase& c = GetParam();
    TestPlugin plugin;
    AAXWrapper_EffectDescription e = MakeEffect("test.layout");
    e.inputChannels = c.inputChannels;
    e.outputChannels = c.outputChannels;
    e.midiInputPorts = c.midiIn;
    e.meters = c.meters;
    e.auxOutputs = c.aux;
    plugin.effects = {e};
    const host::RegistrationRecord r = regtest::Register(plugin);
    ASSERT_EQ(AAX_SUCCESS, *r.results.registerPlugin);
    const host::EffectRecord& effect = onlyEffect(r);
    ASSERT_EQ(1u, effect.components.size());
    EXPECT_EQ(c.fields, FieldList(effect.components[0]));
    ASSERT_EQ(1u, effect.components[0].processProcs.size());
    EXPECT_EQ(c.stemProperties, stemProperties(effect.components[0].processProcs[0].properties));
    // Holds for null and empty meter lists alike, so a row with real meters would need its own
    // expectation here.
    EXPECT_TRUE(effect.meters.empty());
}

constexpr const char* kBase = "0 privateData(8), 1 audioBufferLength, 2 audioIn, 3 audioOut";

// Optional fields take the next free number: with no side chain, MIDI or aux output the meter
// field moves up to 4. In ElevenOutputs both properties are "none" because the missing input
// follows the output, and 11 has no stem format.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectLayout,
    ::testing::Values(
        // No main input: the input field stays and its stem follows the output.
        LayoutCase{"NoInputTwoOutputs", 0, 2, nullptr, nullptr, nullptr, kBase, "51=2 52=2"},
        LayoutCase{"MonoInSixOut", 1, 6, nullptr, nullptr, nullptr, kBase, "51=1 52=6"},
        LayoutCase{"NullMidiList", 2, 2, nullptr, nullptr, nullptr, kBase, "51=2 52=2"},
        LayoutCase{"EmptyMidiList", 2, 2, kNoPorts, nullptr, nullptr, kBase, "51=2 52=2"},
        // An empty meter list still gives the meter field, with no meters.
        LayoutCase{"EmptyMeterList", 2, 2, nullptr, kNoMeters, nullptr,
                   "0 privateData(8), 1 audioBufferLength, 2 audioIn, 3 audioOut, 4 meters[]", "51=2 52=2"},
        LayoutCase{"AuxOfMinusOneIsTheOutputCount", 2, 2, nullptr, nullptr, kAuxAll,
                   "0 privateData(8), 1 audioBufferLength, 2 audioIn, 3 audioOut, 4 aux(Aux,2ch)", "51=2 52=2"},
        // Counts without a stem format are passed on as "none".
        LayoutCase{"ElevenOutputs", 0, 11, nullptr, nullptr, nullptr, kBase, "51=none 52=none"},
        LayoutCase{"AuxOfTwelve", 2, 2, nullptr, nullptr, kAux12,
                   "0 privateData(8), 1 audioBufferLength, 2 audioIn, 3 audioOut, 4 aux(Aux,0ch)", "51=2 52=2"}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST(EffectDescription, IndicesZeroTo15GetTheirCreatorsAndIndex16None)
{
    TestPlugin plugin;
    std::vector<std::string> ids;
    for (int i = 0; i < 17; ++i)
        ids.push_back("test.e" + std::to_string(i));
    // MakeEffect keeps only the pointer to the ID, so the effects are made in a second loop, once
    // ids has stopped growing. A reallocation would move the strings, and pointers into short ones
    // stored inside the string object would dangle.
    for (const std::string& id : ids)
        plugin.effects.push_back(MakeEffect(id.c_str()));
    const host::RegistrationRecord r = regtest::Register(plugin);
    ASSERT_EQ(AAX_SUCCESS, *r.results.registerPlugin);
    ASSERT_EQ(17u, r.effects.size());
    for (int i = 0; i < 17; ++i) {
        const host::EffectRecord& effect = r.effects[static_cast<std::size_t>(i)];
        ASSERT_EQ(2u, effect.procedures.size()) << i;
        EXPECT_EQ(kAAX_ProcPtrID_Create_EffectParameters, effect.procedures[0].id);
        EXPECT_EQ(reinterpret_cast<void*>(ParametersCreatorForEffect(i)), effect.procedures[0].fn) << i;
        // The comparison above would also pass if both sides were null, so this pins the null
        // creator to index 16 alone.
        EXPECT_EQ(i == 16, effect.procedures[0].fn == nullptr) << i;
        EXPECT_EQ(kAAX_ProcPtrID_Create_EffectGUI, effect.procedures[1].id);
        EXPECT_EQ(1u, effect.components.size()) << "still described: " << i;
    }
    // Sixteen different creators.
    for (int i = 0; i < 16; ++i)
        for (int k = i + 1; k < 16; ++k)
            EXPECT_NE(r.effects[static_cast<std::size_t>(i)].procedures[0].fn, r.effects[static_cast<std::size_t>(k)].procedures[0].fn);
    ASSERT_EQ(1u, r.failedAssertions.size());
    EXPECT_EQ("fn", r.failedAssertions[0].note);
}

TEST(EffectDescription, ComponentWithoutPropertiesHasNoAudioCallback)
{
    TestPlugin plugin;
    plugin.effects = {MakeEffect("test.one")};
    host::FailurePlan plan;
    // Makes the first request for a component property map fail. The fields do not depend on that
    // map, but the audio callback is registered with it and is therefore left out.
    plan.componentPropertyMap = {0};
    const host::RegistrationRecord r = regtest::Register(plugin, plan);
    ASSERT_EQ(AAX_SUCCESS, *r.results.registerPlugin);
    const host::EffectRecord& effect = onlyEffect(r);
    ASSERT_EQ(1u, effect.components.size());
    EXPECT_EQ(kBase, FieldList(effect.components[0]));
    EXPECT_TRUE(effect.components[0].processProcs.empty());
    EXPECT_EQ(2u, effect.procedures.size());
}

struct CategoryCase {
    const char* text;
    std::uint32_t flags;
};

void PrintTo(const CategoryCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CategoryFlags : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryFlags, AreTheFlagsOfTheWordsFound)
{
    EXPECT_EQ(GetParam().flags, CategoryFlagsFromString(GetParam().text)) << "\"" << GetParam().text << "\"";
}

// Words are found anywhere in the text, whatever separates them, and their flags are combined:
// "Instrument|Fx|Dynamics|EQ" gives 0x800 + 0x2 + 0x1 = 0x803. "External" gives nothing alone but
// replaces the 0x800 of an instrument or generator with 0x400. Matching is case-sensitive and
// needs the blank in "Pitch Shift", so "reverb" and "PitchShift" give 0.
INSTANTIATE_TEST_SUITE_P(Words, CategoryFlags,
                         ::testing::Values(CategoryCase{"Instrument", 0x800}, CategoryCase{"Instrument|External", 0x400},
                                           CategoryCase{"External Instrument", 0x400}, CategoryCase{"Generator", 0x800},
                                           CategoryCase{"Generator External", 0x400}, CategoryCase{"External", 0},
                                           CategoryCase{"Fx", 0}, CategoryCase{"", 0}, CategoryCase{"Fx|Reverb|Delay", 0x18},
                                           CategoryCase{"Fx Reverb Delay", 0x18}, CategoryCase{"EQ", 0x1},
                                           CategoryCase{"Dynamics", 0x2}, CategoryCase{"Pitch Shift", 0x4},
                                           CategoryCase{"PitchShift", 0}, CategoryCase{"Modulation", 0x20},
                                           CategoryCase{"Distortion", 0x40}, CategoryCase{"Restoration", 0x80},
                                           CategoryCase{"Mastering", 0x100}, CategoryCase{"Spatial", 0x200},
                                           CategoryCase{"Surround", 0x200}, CategoryCase{"Up-Downmix", 0x200},
                                           CategoryCase{"reverb", 0}, CategoryCase{"Instrument|Fx|Dynamics|EQ", 0x803}));

// Null cannot be a row of the table above, because PrintTo streams the text directly and a null
// character pointer must not be streamed.
TEST(CategoryFlags, NullTextGivesNone) { EXPECT_EQ(0u, CategoryFlagsFromString(nullptr)); }

TEST(CategoryFlags, ReachTheHostUnchanged)
{
    TestPlugin plugin;
    plugin.effects = {MakeEffect("test.a"), MakeEffect("test.b")};
    plugin.effects[0].category = "Instrument External";
    plugin.effects[1].category = "Fx Reverb Delay";
    const host::RegistrationRecord r = regtest::Register(plugin);
    // Stops the test before the indexing below if an effect is missing.
    ASSERT_EQ(2u, r.effects.size());
    EXPECT_EQ(std::vector<std::uint32_t>{0x400}, r.effects[0].categories);
    EXPECT_EQ(std::vector<std::uint32_t>{0x18}, r.effects[1].categories);
}

// Channel counts: only 1 to 10 and 16 have a stem format and a speaker
// arrangement.
class ChannelCount : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ChannelCount, HasAStemFormatOnlyFor1To10And16)
{
    const std::int32_t n = GetParam();
    const bool supported = (n >= 1 && n <= 10) || n == 16;
    const std::int32_t stem = AAXWrapper_StemFormatForChannels(n);
    const Steinberg::Vst::SpeakerArrangement speakers = AAXWrapper_SpeakerArrangementForChannels(n);
    if (supported) {
        EXPECT_EQ(n, AAX_StemFormatChannelCount(stem));
        EXPECT_NE(AAX_eStemFormat_None, stem);
        // An arrangement is a mask with one bit per speaker, so its set bits must equal the
        // channel count. The cast is there because std::popcount accepts only unsigned types.
        EXPECT_EQ(n, std::popcount(static_cast<std::uint64_t>(speakers)));
    } else {
        EXPECT_EQ(AAX_eStemFormat_None, stem);
        EXPECT_EQ(0u, speakers);
    }
}

// Covers both edges of each supported range, the whole gap from 11 to 15, and the -1 that aux
// lists use, which has no format until it is replaced by the output count.
INSTANTIATE_TEST_SUITE_P(Counts, ChannelCount, ::testing::Values(-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 32));

} // namespace
