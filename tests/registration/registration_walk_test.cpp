// The registration walk on test descriptions: which effects reach the
// host's collection and with what, which failures are reported, which result
// the host is given, and that the package's names and version are set in
// every case.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/registration/registration_support.h"

namespace {

using regtest::MakeEffect;
using regtest::TestPlugin;

constexpr const char* kReport = "result == AAX_SUCCESS";
constexpr AAX_Result kHostFailure = AAX_ERROR_ACF_ERROR; // what the host's failed calls return

// What a MakeEffect entry gives when nothing fails; see outline().
constexpr const char* kPlain = "component: 0 1 2 3 process | procedures: 0 1 | meters: 0";

struct WalkCase {
    const char* name;
    std::function<void(TestPlugin&)> describe;
    host::FailurePlan plan;
    AAX_Result result;
    std::vector<std::string> addedEffects;
    std::vector<std::string> reports; // notes of the failed-assertion reports, in order
    std::vector<std::string> packageNames;
    const char* described = kPlain; // the outline of every added effect
};

// What an added effect was given, in the order given: each component's
// field numbers and "process" for its audio callback, the procedure IDs and
// the number of meters. A call the host refused leaves no trace.
std::string outline(const host::EffectRecord& effect)
{
    std::string out;
    for (const host::ComponentRecord& component : effect.components) {
        out += "component:";
        for (const host::FieldRecord& field : component.fields)
            out += " " + std::to_string(field.field);
        for (std::size_t i = 0; i < component.processProcs.size(); ++i)
            out += " process";
        out += " | ";
    }
    out += "procedures:";
    for (const host::ProcedureRecord& procedure : effect.procedures)
        out += " " + std::to_string(procedure.id);
    return out + " | meters: " + std::to_string(effect.meters.size());
}

void twoEffects(TestPlugin& p) { p.effects = {MakeEffect("test.first"), MakeEffect("test.second")}; }

// One effect with every kind of context field, so that each of the
// component's calls is made: 4 side chain, 5 MIDI in, 6 MIDI out, 7 aux
// output, 8 meters.
void everyField(TestPlugin& p)
{
    static const AAXWrapper_MidiPortDescription in[] = {{"Keys", 0xFFFF}, {nullptr, 0}};
    static const AAXWrapper_MidiPortDescription out[] = {{"Out", 0x0001}, {nullptr, 0}};
    static const AAXWrapper_AuxOutputDescription aux[] = {{"Aux", 1}, {nullptr, 0}};
    static const AAXWrapper_MeterDescription meters[] = {{"In", 1, 0, 0}, {"Out", 2, 0, 0}, {nullptr, 0, 0, 0}};
    AAXWrapper_EffectDescription e = MakeEffect("test.full");
    e.sideChainChannels = 1;
    e.midiInputPorts = in;
    e.midiOutputPorts = out;
    e.auxOutputs = aux;
    e.meters = meters;
    p.effects = {e};
}

constexpr const char* kEveryField = "component: 0 1 2 3 4 5 6 7 8 process | procedures: 0 1 | meters: 2";

host::FailurePlan failing(std::set<int> host::FailurePlan::*which, std::set<int> calls)
{
    host::FailurePlan plan;
    plan.*which = std::move(calls);
    plan.failureCode = kHostFailure;
    return plan;
}

const std::vector<std::string> kDefaultName{"Test Plug-in"};

// A row for one failed host call on the everyField effect: the walk
// reports it once and still describes and adds the effect.
WalkCase failedCall(const char* name, std::set<int> host::FailurePlan::*which, std::set<int> calls,
                    const char* described)
{
    return {.name = name,
            .describe = everyField,
            .plan = failing(which, std::move(calls)),
            .result = AAX_SUCCESS,
            .addedEffects = {"test.full"},
            .reports = {kReport},
            .packageNames = kDefaultName,
            .described = described};
}

std::vector<WalkCase> walkCases()
{
    std::vector<WalkCase> cases = {
        {"ArrayEndingAtItsFirstEntry", [](TestPlugin&) {}, {}, AAX_ERROR_NULL_OBJECT, {}, {}, kDefaultName},
        {"ProductNameOf16BytesGivesOnePackageName",
         [](TestPlugin& p) {
             p.productName = "Sixteen Bytes Ok";
             p.effects = {MakeEffect("test.one")};
         },
         {}, AAX_SUCCESS, {"test.one"}, {}, {"Sixteen Bytes Ok"}},
        {"ProductNameOf17BytesAddsItsFirst16Bytes",
         [](TestPlugin& p) {
             p.productName = "Seventeen Bytes!!";
             p.effects = {MakeEffect("test.one")};
         },
         {}, AAX_SUCCESS, {"test.one"}, {}, {"Seventeen Bytes!!", "Seventeen Bytes!"}},
        {"FirstOfTwoFailsToBeAdded", twoEffects, failing(&host::FailurePlan::addEffect, {0}), AAX_SUCCESS,
         {"test.second"}, {kReport}, kDefaultName},
        {"LastOfTwoFailsToBeAdded", twoEffects, failing(&host::FailurePlan::addEffect, {1}), kHostFailure,
         {"test.first"}, {kReport}, kDefaultName},
        {"FirstOfTwoGetsNoComponent", twoEffects, failing(&host::FailurePlan::newComponentDescriptor, {0}),
         AAX_SUCCESS, {"test.second"}, {kReport}, kDefaultName},
        {"LastOfTwoGetsNoComponent", twoEffects, failing(&host::FailurePlan::newComponentDescriptor, {1}),
         AAX_ERROR_NULL_OBJECT, {"test.first"}, {kReport}, kDefaultName},
        // An entry without a descriptor is passed over silently and leaves
        // the result of the entry before it.
        {"LastOfTwoGetsNoDescriptor", twoEffects, failing(&host::FailurePlan::newDescriptor, {1}), AAX_SUCCESS,
         {"test.first"}, {}, kDefaultName},
        {"FirstFailsAndLastGetsNoDescriptor", twoEffects,
         [] {
             host::FailurePlan plan = failing(&host::FailurePlan::addEffect, {0});
             plan.newDescriptor = {1};
             return plan;
         }(),
         kHostFailure, {}, {kReport}, kDefaultName},
        {"NoEntryGetsADescriptor", twoEffects, failing(&host::FailurePlan::newDescriptor, {0, 1}),
         AAX_ERROR_NULL_OBJECT, {}, {}, kDefaultName},
        {"MeterWithoutPropertyMapFailsItsEffect",
         [](TestPlugin& p) {
             static const AAXWrapper_MeterDescription meters[] = {{"Level", 1, 0, 0}, {nullptr, 0, 0, 0}};
             twoEffects(p);
             p.effects[0].meters = meters;
         },
         failing(&host::FailurePlan::effectPropertyMap, {0}), AAX_SUCCESS, {"test.second"}, {kReport}, kDefaultName},
        // Without component properties the effect is still added, but with no
        // audio callback.
        {"ComponentWithoutPropertyMap", [](TestPlugin& p) { p.effects = {MakeEffect("test.one")}; },
         failing(&host::FailurePlan::componentPropertyMap, {0}), AAX_SUCCESS, {"test.one"}, {"properties"},
         kDefaultName, "component: 0 1 2 3 | procedures: 0 1 | meters: 0"},
        {.name = "EffectWithEveryKindOfField",
         .describe = everyField,
         .plan = {},
         .result = AAX_SUCCESS,
         .addedEffects = {"test.full"},
         .reports = {},
         .packageNames = kDefaultName,
         .described = kEveryField},
        // No failed call below ends the description: each is reported, and
        // the effect is added with everything else.
        failedCall("AddComponentFails", &host::FailurePlan::addComponent, {0},
                   "procedures: 0 1 | meters: 2"),
        failedCall("AddPrivateDataFails", &host::FailurePlan::addPrivateData, {0},
                   "component: 1 2 3 4 5 6 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("AddAudioBufferLengthFails", &host::FailurePlan::addAudioBufferLength, {0},
                   "component: 0 2 3 4 5 6 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("AddAudioInFails", &host::FailurePlan::addAudioIn, {0},
                   "component: 0 1 3 4 5 6 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("AddAudioOutFails", &host::FailurePlan::addAudioOut, {0},
                   "component: 0 1 2 4 5 6 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("AddSideChainInFails", &host::FailurePlan::addSideChainIn, {0},
                   "component: 0 1 2 3 5 6 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("MidiInputNodeFails", &host::FailurePlan::addMIDINode, {0},
                   "component: 0 1 2 3 4 6 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("MidiOutputNodeFails", &host::FailurePlan::addMIDINode, {1},
                   "component: 0 1 2 3 4 5 7 8 process | procedures: 0 1 | meters: 2"),
        failedCall("AddAuxOutputStemFails", &host::FailurePlan::addAuxOutputStem, {0},
                   "component: 0 1 2 3 4 5 6 8 process | procedures: 0 1 | meters: 2"),
        failedCall("AddMetersFails", &host::FailurePlan::addMeters, {0},
                   "component: 0 1 2 3 4 5 6 7 process | procedures: 0 1 | meters: 2"),
        failedCall("AddProcessProcFails", &host::FailurePlan::addProcessProc, {0},
                   "component: 0 1 2 3 4 5 6 7 8 | procedures: 0 1 | meters: 2"),
        failedCall("ParametersProcedureFails", &host::FailurePlan::addProcPtr, {0},
                   "component: 0 1 2 3 4 5 6 7 8 process | procedures: 1 | meters: 2"),
        failedCall("GuiProcedureFails", &host::FailurePlan::addProcPtr, {1},
                   "component: 0 1 2 3 4 5 6 7 8 process | procedures: 0 | meters: 2"),
    };

    WalkCase seventeen{"EntryAtIndex16IsAddedAfterTheReportFn",
                       [](TestPlugin& p) {
                           static std::vector<std::string> ids;
                           ids.clear();
                           for (int i = 0; i < 17; ++i)
                               ids.push_back("test.effect" + std::to_string(i));
                           for (const std::string& id : ids)
                               p.effects.push_back(MakeEffect(id.c_str()));
                       },
                       {}, AAX_SUCCESS, {}, {"fn"}, kDefaultName};
    for (int i = 0; i < 17; ++i)
        seventeen.addedEffects.push_back("test.effect" + std::to_string(i));
    cases.push_back(seventeen);
    return cases;
}

void PrintTo(const WalkCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RegistrationWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RegistrationWalk, DeclaresWhatSucceededAndReportsTheRest)
{
    const WalkCase& c = GetParam();
    TestPlugin plugin;
    c.describe(plugin);
    const host::RegistrationRecord r = regtest::Register(plugin, c.plan);

    EXPECT_EQ(c.result, *r.results.registerPlugin);
    std::vector<std::string> added;
    for (const host::EffectRecord& e : r.effects)
        added.push_back(e.effectId);
    EXPECT_EQ(c.addedEffects, added);
    for (const host::EffectRecord& e : r.effects)
        EXPECT_EQ(c.described, outline(e)) << e.effectId;
    std::vector<std::string> notes;
    for (const host::AssertRecord& a : r.failedAssertions)
        notes.push_back(a.note);
    EXPECT_EQ(c.reports, notes);

    // The package is named in every case, before the result is judged.
    EXPECT_EQ(c.packageNames, r.packageNames);
    EXPECT_EQ("Test Maker", r.manufacturer.value_or("<not set>"));
    EXPECT_EQ(7u, r.packageVersion.value_or(0));

    // A failed registration is traced once with its code, and hands nothing back.
    EXPECT_EQ(c.result == AAX_SUCCESS, r.registrationHandedBack);
    if (c.result == AAX_SUCCESS) {
        EXPECT_TRUE(r.traces.empty());
    } else {
        ASSERT_EQ(1u, r.traces.size());
        const std::string name = c.result == AAX_ERROR_NULL_OBJECT ? "AAX_ERROR_NULL_OBJECT" : "AAX_ERROR_ACF_ERROR";
        EXPECT_EQ("AAXRegisterPlugin exception caught: " + name + " (" + std::to_string(c.result) + ")",
                  r.traces[0].message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistrationWalk, ::testing::ValuesIn(walkCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& p) { return std::string(p.param.name); });

} // namespace
