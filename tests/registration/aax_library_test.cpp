// The AAX Library's entry points and registration edges: the shared
// initialisation count, unloading, the hand-back of the registration
// interface, hosts that offer less, and faults turned into result codes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/aax/AAX_EntryPoints.h"
#include "platform/aax/AAX_Exception.h"
#include "platform/aax/AAX_LiveObjects.h"
#include "platform/vst3/main/module_entry.h"
#include "platform/vst3/main/vstgui_platform.h"
#include "tests/registration/registration_support.h"

namespace {

using regtest::MakeEffect;
using regtest::TestPlugin;

// Both pairs of entry points move one counter: startup and InitDll raise it, shutdown and ExitDll
// lower it. The platform layer runs while the count is above zero, so the sequence here goes 0, 1,
// 2, 1, 0 and the platform stops only at the last step.
TEST(ModuleCount, IsSharedByAcfStartupShutdownAndInitDllExitDll)
{
    host::RecordingHost recorder;
    // The count belongs to the process, so the absolute numbers below hold only if earlier tests
    // left it at zero; a leftover ends the test here.
    ASSERT_EQ(0, Steinberg::ModuleEntry::initCount());
    EXPECT_EQ(AAX_SUCCESS, ACFStartup(recorder.hostObject()));
    EXPECT_EQ(1, Steinberg::ModuleEntry::initCount());
    EXPECT_TRUE(VSTGUI::Platform::isRunning());
    EXPECT_TRUE(InitDll());
    EXPECT_EQ(2, Steinberg::ModuleEntry::initCount());
    EXPECT_EQ(AAX_SUCCESS, ACFShutdown(recorder.hostObject()));
    EXPECT_TRUE(VSTGUI::Platform::isRunning()) << "stopped while InitDll still counts";
    EXPECT_TRUE(ExitDll());
    EXPECT_EQ(0, Steinberg::ModuleEntry::initCount());
    EXPECT_FALSE(VSTGUI::Platform::isRunning());
    // One shutdown too many is refused and leaves the count at zero.
    EXPECT_EQ(AAX_ERROR_NOT_INITIALIZED, ACFShutdown(recorder.hostObject()));
    EXPECT_EQ(0, Steinberg::ModuleEntry::initCount());
    EXPECT_EQ(0, recorder.referencesHeld()) << "host services kept after ACFShutdown";
}

// Creating two objects and destroying one shows that live objects are counted, not flagged:
// unloading stays refused at one and is allowed again at zero. The calls must balance, because the
// count outlives this test.
TEST(CanUnloadNow, OnlyWhenNoObjectMadeForTheHostIsAlive)
{
    EXPECT_EQ(AAX_SUCCESS, ACFCanUnloadNow(nullptr));
    AAX_ObjectCreated();
    AAX_ObjectCreated();
    EXPECT_EQ(AAX_ERROR_ACF_ERROR, ACFCanUnloadNow(nullptr));
    AAX_ObjectDestroyed();
    EXPECT_EQ(AAX_ERROR_ACF_ERROR, ACFCanUnloadNow(nullptr));
    AAX_ObjectDestroyed();
    EXPECT_EQ(AAX_SUCCESS, ACFCanUnloadNow(nullptr));
}

TEST(AcfEntryPoints, UnofferedServicesSetTheirOutputsToNull)
{
    // A non-null marker that is never dereferenced. Starting from null, the check below would pass
    // even if the call wrote nothing.
    AAX_IACFUnknown* component = reinterpret_cast<AAX_IACFUnknown*>(0x1);
    EXPECT_EQ(AAX_ERROR_UNIMPLEMENTED, ACFRegisterComponent(nullptr, 0, &component));
    EXPECT_EQ(nullptr, component);
    void* factory = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(AAX_ERROR_UNIMPLEMENTED, ACFGetClassFactory(nullptr, &IID_AAX_IACFUnknown, &IID_AAX_IACFUnknown, &factory));
    EXPECT_EQ(nullptr, factory);
    // With no place to store the output, the call must skip the write and still return the same
    // code.
    EXPECT_EQ(AAX_ERROR_UNIMPLEMENTED, ACFRegisterComponent(nullptr, 0, nullptr));
    std::uint64_t version = 0;
    EXPECT_EQ(AAX_SUCCESS, ACFGetSDKVersion(&version));
    EXPECT_EQ(kAAX_LibraryVersion, version);
    EXPECT_EQ(AAX_ERROR_NULL_OBJECT, ACFGetSDKVersion(nullptr));
}

TEST(ResultError, CarriesItsCodeAndNamesIt)
{
    try {
        // Assigning an error code throws, so reaching FAIL means the code was swallowed.
        AAX_CheckedResult checked;
        checked = AAX_SUCCESS; // does not throw
        checked = AAX_ERROR_DUPLICATE_EFFECT_ID;
        FAIL() << "no exception";
    } catch (const AAX::Exception::ResultError& error) {
        EXPECT_EQ(AAX_ERROR_DUPLICATE_EFFECT_ID, error.Result());
        EXPECT_STREQ("AAX_ERROR_DUPLICATE_EFFECT_ID (-20026)", error.what());
    }
    // A code without a known name falls back to generic text with the number.
    EXPECT_STREQ("AAX result (-12345)", AAX::Exception::ResultError(-12345).what());
}

// A host that offers less than a full registration needs, or misbehaves.
struct HostCase {
    const char* name;
    host::FailurePlan plan;
    // Expected from ACFRegisterPlugin.
    AAX_Result result;
    bool described; // the effect reached the collection
    const char* trace; // expected trace, or null when the host gives no services
};

// Builds a plan from what the host offers; the remaining failure settings keep their defaults.
host::FailurePlan plan(bool collection, bool services, bool registration, bool throws = false)
{
    host::FailurePlan p;
    p.offerCollection = collection;
    p.offerServices = services;
    p.offerRegistration = registration;
    p.throwFromNewDescriptor = throws;
    return p;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostCase. Failures then print the case name instead of raw bytes.
void PrintTo(const HostCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RegistrationHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(RegistrationHost, EndsWithTheCodeAndTraceItShould)
{
    const HostCase& c = GetParam();
    TestPlugin plugin;
    plugin.effects = {MakeEffect("test.one")};
    const host::RegistrationRecord r = regtest::Register(plugin, c.plan);
    EXPECT_EQ(c.result, *r.results.registerPlugin);
    // The registration goes back to the host exactly when the call succeeds.
    EXPECT_EQ(c.result == AAX_SUCCESS, r.registrationHandedBack);
    // Checked apart from the result, since a registration can fail after its effect was added.
    EXPECT_EQ(c.described ? 1u : 0u, r.effects.size());
    if (c.trace != nullptr) {
        // Must stop on a wrong count, because the next line indexes the first trace.
        ASSERT_EQ(1u, r.traces.size());
        EXPECT_EQ(c.trace, r.traces[0].message);
    } else {
        EXPECT_TRUE(r.traces.empty());
    }
}

// NoCollection and NoServices fail with the same code and differ in the services, so only the
// first leaves a trace. FullHost has services but expects null, as success traces nothing. Case
// names become test names, so they must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationHost,
    ::testing::Values(
        HostCase{"FullHost", plan(true, true, true), AAX_SUCCESS, true, nullptr},
        HostCase{"NoCollection", plan(false, true, true), AAX_ERROR_NULL_OBJECT, false,
                 "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)"},
        // Described, but the host cannot be handed the registration.
        HostCase{"CollectionWithoutRegistrationInterface", plan(true, true, false), AAX_ERROR_NULL_OBJECT, true,
                 "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)"},
        HostCase{"NoServices", plan(false, false, true), AAX_ERROR_NULL_OBJECT, false, nullptr},
        HostCase{"HostThrows", plan(true, true, true, true), AAX_ERROR_UNKNOWN_EXCEPTION, false,
                 "AAXRegisterPlugin exception caught: host fault injected into NewDescriptor"}),
    [](const ::testing::TestParamInfo<HostCase>& p) { return std::string(p.param.name); });

// A plain test beside the parameterised suite of the same name, whose cases run under the Cases
// prefix.
TEST(RegistrationHost, NullOutputIsRefusedBeforeDescribing)
{
    TestPlugin plugin;
    plugin.effects = {MakeEffect("test.one")};
    // Set by hand because this test calls the entry point directly, with a null output.
    regtest::gTestDescription = &plugin.build();
    host::RecordingHost recorder;
    EXPECT_EQ(AAX_ERROR_NULL_OBJECT, ACFRegisterPlugin(recorder.hostObject(), nullptr));
    // Cleared so that no later test registers this local plug-in's description.
    regtest::gTestDescription = nullptr;
    const host::RegistrationRecord r = recorder.record();
    EXPECT_TRUE(r.effects.empty());
    // Zero descriptors shows that the refusal came before any describing began, not after a
    // rollback.
    EXPECT_EQ(0, r.descriptorsMade);
    EXPECT_EQ(0, recorder.referencesHeld());
}

TEST(RegistrationHost, FailuresWithoutServicesAreStillReturned)
{
    TestPlugin plugin;
    plugin.effects = {MakeEffect("test.one"), MakeEffect("test.two")};
    host::FailurePlan p = plan(true, false, true);
    // Makes one of the two effect additions fail, so one effect is recorded below.
    p.addEffect = {1};
    const host::RegistrationRecord r = regtest::Register(plugin, p);
    // The host's own code comes back unchanged, even though there are no services to report the
    // failure through.
    EXPECT_EQ(p.failureCode, *r.results.registerPlugin);
    EXPECT_EQ(1u, r.effects.size());
    EXPECT_TRUE(r.failedAssertions.empty());
    EXPECT_TRUE(r.traces.empty());
}

} // namespace
