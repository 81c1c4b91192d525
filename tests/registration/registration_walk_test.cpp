// The registration walk on test descriptions: which effects reach the
// host's collection, which failures are reported, which result the host is
// given, and that the package's names and version are set in every case.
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
constexpr AAX_Result kHostFailure = AAX_ERROR_ACF_ERROR; // what the host's failed AddEffect returns

struct WalkCase {
    const char* name;
    std::function<void(TestPlugin&)> describe;
    host::FailurePlan plan;
    AAX_Result result;
    std::vector<std::string> addedEffects;
    std::vector<std::string> reports; // notes of the failed-assertion reports, in order
    std::vector<std::string> packageNames;
};

void twoEffects(TestPlugin& p) { p.effects = {MakeEffect("test.first"), MakeEffect("test.second")}; }

host::FailurePlan failing(std::set<int> host::FailurePlan::*which, std::set<int> calls)
{
    host::FailurePlan plan;
    plan.*which = std::move(calls);
    plan.failureCode = kHostFailure;
    return plan;
}

const std::vector<std::string> kDefaultName{"Test Plug-in"};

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
         kDefaultName},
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
