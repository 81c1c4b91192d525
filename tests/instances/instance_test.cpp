// The wrapper's instances on test descriptions and a fake VST3 module:
// how an instance is made (or refused), the bus layout it asks for, how the
// audio callback routes channels and MIDI, the latency notification, and
// concurrent creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_count.h"
#include "fake_vst3.h"
#include "platform/aax/AAX_LiveObjects.h"
#include "platform/aaxwrapper/aaxwrapper_creators.h"
#include "platform/aaxwrapper/aaxwrapper_parameters.h"
#include "platform/aaxwrapper/aaxwrapper_process.h"
#include "test_host.h"

using Steinberg::Vst::SpeakerArrangement;
namespace Arr = Steinberg::Vst::SpeakerArr;

namespace {

// Drives the wrapper from the host's side and checks both ends: what the fake plug-in was asked to
// do, and what came back in the host's buffers, MIDI nodes and return values. A fixture test calls
// use() first, since it installs the description and factory that creation reads; an Instance then
// goes through create, start, callback blocks and destroy. TearDown closes these tests with a
// balance of references, connections and live objects, so the failure cases are checked for leaks
// too. Tables of cases drive the refusal, layout and event flood tests.
constexpr SpeakerArrangement k51 = Arr::kSpeakerL | Arr::kSpeakerR | Arr::kSpeakerC | Arr::kSpeakerLfe |
                                   Arr::kSpeakerLs | Arr::kSpeakerRs;

// Each list closes with a null name, since only a pointer is handed on and no count goes with it.
const AAXWrapper_MidiPortDescription kOnePort[] = {{"Port A", 0xFFFF}, {nullptr, 0}};
const AAXWrapper_MidiPortDescription kTwoPorts[] = {{"Port A", 0xFFFF}, {"Port B", 0x0001}, {nullptr, 0}};
const AAXWrapper_AuxOutputDescription kAuxOutputs[] = {{"Aux A", -1}, {"Aux B", 1}, {nullptr, 0}};
const AAXWrapper_MeterDescription kMeters[] = {{"In", 0x4D657431u, 0, 1}, {"Out", 0x4D657432u, 0, 1}, {nullptr, 0, 0, 0}};

// Fields not set here, such as the meters and the latency, stay zero; a test that needs them sets
// them on the result before use(). The class id is the one the fake factory makes its processor
// for.
AAXWrapper_EffectDescription makeEffect(int in, int out, int side = 0,
                                        const AAXWrapper_MidiPortDescription* midiIn = nullptr,
                                        const AAXWrapper_MidiPortDescription* midiOut = nullptr,
                                        const AAXWrapper_AuxOutputDescription* aux = nullptr)
{
    AAXWrapper_EffectDescription e{};
    e.effectId = "com.test.effect";
    e.name = "Test Effect";
    e.inputChannels = in;
    e.outputChannels = out;
    e.sideChainChannels = side;
    e.midiInputPorts = midiIn;
    e.midiOutputPorts = midiOut;
    e.auxOutputs = aux;
    e.category = "Fx";
    fake::kProcessorClass.toTUID(e.processorClassId);
    return e;
}

// One instance as the host holds it: the parameter object, its host
// controller and its context.
struct Instance {
    AAX_IEffectParameters* parameters = nullptr;
    testhost::HostController host;
    std::unique_ptr<testhost::Context> context;

    bool create(int index)
    {
        // An index without a creator and a creator that returns null both end in false, so a test
        // can treat every refusal alike.
        AAX_CCreateEffectParametersProc creator = ParametersCreatorForEffect(index);
        parameters = creator != nullptr ? creator() : nullptr;
        return parameters != nullptr;
    }
    AAXWrapper_Parameters& wrapperParameters() const { return *static_cast<AAXWrapper_Parameters*>(parameters); }
    // Initialize, then the context with the private data reset, as a host
    // does before the first callback.
    void start()
    {
        // A failed ASSERT leaves only start(), not the test that called it, so context may still
        // be null in the lines that follow.
        ASSERT_EQ(AAX_SUCCESS, parameters->Initialize(&host));
        // The buffers are sized from the host's maximum, so a test that wants another maximum has
        // to set it before start().
        context = std::make_unique<testhost::Context>(*wrapperParameters().effect(), host.maxBufferLength);
        ASSERT_EQ(AAX_SUCCESS, parameters->ResetFieldData(AAXWrapper_ContextLayout::kPrivateData,
                                                          context->privateData, sizeof context->privateData));
    }
    void destroy()
    {
        // Lets a test destroy the instance early and leave the destructor to run again; an
        // instance whose creation was refused also ends here.
        if (parameters == nullptr)
            return;
        // This also runs on instances that were never initialised or were already uninitialised,
        // and success is expected there too.
        EXPECT_EQ(AAX_SUCCESS, parameters->Uninitialize());
        // Zero shows that the test held the last reference; a forgotten Release after a
        // QueryInterface would show here.
        EXPECT_EQ(0u, parameters->Release());
        parameters = nullptr;
    }
    // The destructor's body runs before the members are destroyed, so host and context still exist
    // while the wrapper shuts down.
    ~Instance() { destroy(); }
};

// A description of one effect and its end entry over a fake module; checks
// at the end that nothing was leaked and every reference came back.
class InstanceTest : public ::testing::Test {
protected:
    void use(const AAXWrapper_EffectDescription& effect, fake::Behaviour behaviour = {})
    {
        effects_[0] = effect;
        // The zeroed second entry ends the effect list, which carries no count.
        effects_[1] = AAXWrapper_EffectDescription{};
        // The description points into effects_, a member, so it stays valid for the whole test,
        // and a latency the wrapper writes can be read back from effects_[0].
        description_ = AAXWrapper_PluginDescription{"Test Maker", "Test Package", 0x54455354u, 1, nullptr, effects_.data()};
        factory_ = std::make_unique<fake::Factory>(behaviour);
        testhost::setDescription(&description_);
        testhost::setFactory(factory_.get());
        // Clears the calls counted for earlier tests, so that factoryCalls() starts from 0 in each
        // test.
        testhost::resetCalls();
    }
    void TearDown() override
    {
        // Instances local to the test body are gone by the time TearDown runs, so anything still
        // counted was leaked.
        EXPECT_EQ(0, AAX_LiveObjectCount()) << "parameter or editor objects left alive";
        if (factory_) {
            EXPECT_EQ(1u, factory_->refs()) << "factory references not balanced";
            for (fake::Processor* p : factory_->processors()) {
                EXPECT_EQ(1u, p->refs()) << "processor still referenced by the wrapper";
                // Compared with each other instead of with true: a processor that refused
                // initialize must not be terminated either.
                EXPECT_EQ(p->initialized, p->terminated) << "processor initialised but not terminated";
                EXPECT_EQ(nullptr, p->peer) << "processor left connected";
                EXPECT_FALSE(p->active);
                EXPECT_FALSE(p->processOutsideProcessing);
            }
            for (fake::Controller* c : factory_->controllers()) {
                EXPECT_EQ(1u, c->refs()) << "controller still referenced by the wrapper";
                EXPECT_EQ(c->initialized, c->terminated) << "controller initialised but not terminated";
                EXPECT_EQ(nullptr, c->peer) << "controller left connected";
            }
        }
        // The pointers are withdrawn before the factory goes, so that testhost does not keep the
        // address of a destroyed object.
        testhost::setFactory(nullptr);
        testhost::setDescription(nullptr);
        // The factory holds the last reference on its objects, so the count below can reach 0 only
        // after this line.
        factory_.reset();
        EXPECT_EQ(0, fake::liveObjects());
    }
    fake::Processor& processor() const
    {
        // ASSERT cannot be used in a function that returns a value, so a wrong count is reported
        // but does not stop the call. Use this only when exactly one processor was made.
        EXPECT_EQ(1u, factory_->processors().size());
        return *factory_->processors().back();
    }

    std::array<AAXWrapper_EffectDescription, 2> effects_{};
    AAXWrapper_PluginDescription description_{};
    std::unique_ptr<fake::Factory> factory_;
};

// --- Making an instance -----------------------------------------------------

using InstanceLifecycle = InstanceTest;

// Walks one instance through its whole life and compares the journal at the end, which covers the
// order of calls on both plug-in objects.
TEST_F(InstanceLifecycle, DrivesTheVst3SideInOrderAndGivesEverythingBack)
{
    fake::Behaviour behaviour;
    behaviour.latency = 64;
    use(makeEffect(2, 2, 0, kOnePort, kOnePort), behaviour);
    {
        Instance instance;
        ASSERT_TRUE(instance.create(0));
        EXPECT_EQ(1, testhost::factoryCalls());
        // GetPluginFactory's reference is given back, the wrapper keeps its own.
        EXPECT_EQ(2u, factory_->refs());
        EXPECT_EQ(1, AAX_LiveObjectCount());
        EXPECT_EQ(&effects_[0], instance.wrapperParameters().effect());
        EXPECT_STREQ("Fake Processor", instance.wrapperParameters().wrapper()->classInfo().name);

        void* asParameters = nullptr;
        ASSERT_EQ(AAX_SUCCESS, instance.parameters->QueryInterface(IID_AAX_IEffectParameters, &asParameters));
        EXPECT_EQ(instance.parameters, asParameters);
        // The query added a reference. Without this Release the count in destroy() would end at 1
        // instead of 0.
        instance.parameters->Release();
        // Starts as something other than null, so that the check below proves the refused query
        // cleared it.
        void* other = reinterpret_cast<void*>(1);
        EXPECT_EQ(AAX_ERROR_NO_INTERFACE, instance.parameters->QueryInterface(IID_AAX_IEffectGUI, &other));
        EXPECT_EQ(nullptr, other);

        instance.start();
        fake::Processor& p = processor();
        EXPECT_EQ("AAXWrapper", p.hostName);
        EXPECT_EQ("AAXWrapper", factory_->controllers().at(0)->hostName);
        EXPECT_EQ(48000.0, p.setup.sampleRate);
        EXPECT_EQ(512, p.setup.maxSamplesPerBlock);
        EXPECT_EQ(Steinberg::Vst::kRealtime, p.setup.processMode);
        EXPECT_EQ(Steinberg::Vst::kSample32, p.setup.symbolicSampleSize);
        EXPECT_EQ(64, instance.host.latencySet);
        // One reference is the test's own and the other was taken by Initialize; the count must
        // fall back to 1 after destroy().
        EXPECT_EQ(2u, instance.host.refs.load()) << "the controller is kept while initialised";
        instance.context->run(16);
        EXPECT_EQ(1u, p.calls.size());

        instance.destroy();
        EXPECT_EQ(1u, instance.host.refs.load());
    }
    // The processor is stopped before it is deactivated, and both points are disconnected before
    // either side terminates. The controller, which came second, terminates first. The block that
    // ran leaves no entry, because the fake's process() does not log.
    const std::vector<std::string> expected = {
        "create processor", "P.initialize", "create controller", "C.initialize", "P.connect", "C.connect",
        "P.setBusArrangements", "P.setupProcessing", "P.setActive(1)", "P.setProcessing(1)",
        "P.setProcessing(0)", "P.setActive(0)", "P.disconnect", "C.disconnect", "C.terminate", "P.terminate"};
    EXPECT_EQ(expected, factory_->journal());
}

TEST_F(InstanceLifecycle, ReleaseWithoutUninitializeStillTakesThePlugInDown)
{
    use(makeEffect(2, 2));
    // Held without an Instance, whose destroy() would call Uninitialize and so hide what Release
    // does alone.
    AAX_IEffectParameters* parameters = ParametersCreatorForEffect(0)();
    ASSERT_NE(nullptr, parameters);
    testhost::HostController host;
    ASSERT_EQ(AAX_SUCCESS, parameters->Initialize(&host));
    EXPECT_EQ(AAX_ERROR_NOT_INITIALIZED, parameters->Initialize(&host)) << "a second Initialize is refused";
    EXPECT_EQ(0u, parameters->Release());
    EXPECT_EQ(1u, host.refs.load());
    // TearDown checks the processor was stopped, terminated and released.
}

TEST_F(InstanceLifecycle, APlugInThatThrowsWhileTakenDownIsStillTakenDownAndReleased)
{
    fake::Behaviour behaviour;
    behaviour.throwOnTeardown = true;
    use(makeEffect(2, 2), behaviour);
    // The second pass skips Uninitialize, so Release has to get through the throwing shutdown by
    // itself. Both passes share one factory, and its journal adds up over them.
    for (bool uninitializeFirst : {true, false}) {
        AAX_IEffectParameters* parameters = ParametersCreatorForEffect(0)();
        ASSERT_NE(nullptr, parameters);
        testhost::HostController host;
        ASSERT_EQ(AAX_SUCCESS, parameters->Initialize(&host));
        if (uninitializeFirst) {
            EXPECT_EQ(AAX_SUCCESS, parameters->Uninitialize());
        }
        EXPECT_EQ(0u, parameters->Release()); // the host's Release: nothing may escape it
        EXPECT_EQ(1u, host.refs.load()) << "the host controller was not given back";
    }
    // In each pass setProcessing(0), setActive(0) and both terminates throw. Finding two entries
    // per terminate shows that the later steps were still reached after the earlier ones had
    // thrown.
    const std::vector<std::string> journal = factory_->journal();
    EXPECT_EQ(2, std::count(journal.begin(), journal.end(), "P.terminate"));
    EXPECT_EQ(2, std::count(journal.begin(), journal.end(), "C.terminate"));
    // TearDown: every reference back, nothing left connected.
}

TEST_F(InstanceLifecycle, InitializeRefusesMissingOrUnusableHostValues)
{
    use(makeEffect(2, 2));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    EXPECT_EQ(AAX_ERROR_NULL_OBJECT, instance.parameters->Initialize(nullptr));
    // The length is changed on the same instance between the calls, so the test also shows that a
    // refused Initialize does not rule out a later one that succeeds.
    instance.host.maxBufferLength = 0;
    EXPECT_EQ(AAX_ERROR_INVALID_ARGUMENT, instance.parameters->Initialize(&instance.host));
    // A refused Initialize must leave the processor inactive, not half started.
    EXPECT_FALSE(processor().active);
    instance.host.maxBufferLength = 256;
    EXPECT_EQ(AAX_SUCCESS, instance.parameters->Initialize(&instance.host));
    EXPECT_EQ(256, processor().setup.maxSamplesPerBlock);
}

// Failures: no instance, the parameter object destroyed, nothing kept.
struct RefusalCase {
    const char* name;
    fake::Behaviour behaviour;
    // Takes the factory away after use() has installed it.
    bool noFactory;
    int index;
    // How often the module's factory is expected to be asked for: once when the index names an
    // effect, not at all when the index is turned down first.
    int factoryCalls;
};

// GoogleTest finds this overload by argument type and prints the case's name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Builds a table entry from the defaults with a field or two changed. A plain function pointer is
// enough, because the lambdas passed in capture nothing.
fake::Behaviour with(void (*change)(fake::Behaviour&))
{
    fake::Behaviour b;
    change(b);
    return b;
}

class InstanceRefused : public InstanceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(InstanceRefused, NoInstanceAndNothingKept)
{
    const RefusalCase& c = GetParam();
    use(makeEffect(2, 2, 1, kOnePort, kOnePort, kAuxOutputs), c.behaviour);
    // factory_ itself stays alive, so TearDown can still check that its references are balanced.
    if (c.noFactory)
        testhost::setFactory(nullptr);
    Instance instance;
    EXPECT_FALSE(instance.create(c.index));
    EXPECT_EQ(c.factoryCalls, testhost::factoryCalls());
    EXPECT_EQ(0, AAX_LiveObjectCount()) << "the parameter object was not destroyed";
    // TearDown: factory references balanced, every made object terminated
    // when it was initialised, disconnected and released.
}

// use() puts the effect at index 0 and the end entry at index 1, so index 2 lies past the list.
// The last three rows expect no call for the factory. The closing lambda supplies the test name's
// suffix, which must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceRefused,
    ::testing::Values(
        RefusalCase{"ProcessorRefusesTheLayout", with([](fake::Behaviour& b) { b.refuseLayout = true; }), false, 0, 1},
        RefusalCase{"ClassNotOffered", with([](fake::Behaviour& b) {
                        // Here the class can be neither made nor found. The next row turns off
                        // only the listing, so creation would work, and the wrapper must still
                        // refuse the instance.
                        b.createProcessor = false;
                        b.listProcessorClass = false;
                    }),
                    false, 0, 1},
        RefusalCase{"ClassMadeButNotListed", with([](fake::Behaviour& b) { b.listProcessorClass = false; }), false, 0, 1},
        RefusalCase{"ProcessorInitializeFails", with([](fake::Behaviour& b) { b.processorInitializeFails = true; }), false, 0, 1},
        RefusalCase{"NoController", with([](fake::Behaviour& b) { b.controllerCreatable = false; }), false, 0, 1},
        RefusalCase{"ControllerInitializeFails", with([](fake::Behaviour& b) { b.controllerInitializeFails = true; }), false, 0, 1},
        RefusalCase{"FactoryThrows", with([](fake::Behaviour& b) { b.throwOnCreate = true; }), false, 0, 1},
        RefusalCase{"RefusedLayoutAndATeardownThatThrows", with([](fake::Behaviour& b) {
                        // The clean-up after the refused layout throws as well, and the creator
                        // must still answer with null and let no exception out.
                        b.refuseLayout = true;
                        b.throwOnTeardown = true;
                    }),
                    false, 0, 1},
        RefusalCase{"NoFactory", {}, true, 0, 1},
        RefusalCase{"IndexOfTheEndEntry", {}, false, 1, 0},
        RefusalCase{"IndexPastTheEndEntry", {}, false, 2, 0},
        RefusalCase{"IndexBeyondTheCreators", {}, false, 16, 0}),
    [](const ::testing::TestParamInfo<RefusalCase>& p) { return p.param.name; });

TEST_F(InstanceLifecycle, ControllerWithoutConnectionPointIsAccepted)
{
    fake::Behaviour behaviour;
    // Both fake objects now refuse the connection interface, which has to count as a plug-in
    // without connections, not as a failure.
    behaviour.connectionPoints = false;
    use(makeEffect(2, 2), behaviour);
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    // The search text is also part of "disconnect", so this rules out both kinds of entry for
    // either object.
    for (const std::string& entry : factory_->journal())
        EXPECT_EQ(std::string::npos, entry.find("connect")) << entry;
}

// --- Layout and routing -------------------------------------------------------

struct LayoutCase {
    const char* name;
    int in, out, side;
    const AAXWrapper_AuxOutputDescription* aux;
    std::vector<SpeakerArrangement> inputBuses, outputBuses; // what the processor is asked for
    // Compared whole, so a missing bus, an extra channel or a swapped pair all fail; an empty list
    // means that the plug-in gets no input bus.
    std::vector<std::vector<float>> inputsSeen;              // first sample per input bus and channel
    std::vector<int> outputBusChannels;
    std::vector<float> hostOutputs; // what each host output channel receives
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The short names keep the table readable: m(2, 0) is 301, the marker of output bus 2, channel 0.
float m(int bus, int channel) { return fake::outputMarker(bus, channel); }
float v(int hostChannel) { return testhost::Context::inputValue(hostChannel); }
constexpr float kSide = testhost::Context::kSideChainValue;

class InstanceLayout : public InstanceTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(InstanceLayout, AsksForTheBusesAndRoutesTheHostChannels)
{
    const LayoutCase& c = GetParam();
    use(makeEffect(c.in, c.out, c.side, nullptr, nullptr, c.aux));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    fake::Processor& p = processor();
    // Checked before start(): the layout is negotiated while the instance is made, and creation is
    // refused when the plug-in declines it.
    EXPECT_EQ(c.inputBuses, p.inputArrangements);
    EXPECT_EQ(c.outputBuses, p.outputArrangements);
    // Counts the host's channels over all output buses. The row with aux outputs expects 2 + 2 + 1
    // = 5.
    EXPECT_EQ(static_cast<int>(c.hostOutputs.size()), instance.wrapperParameters().wrapper()->layout().outputChannelCount);

    instance.start();
    instance.context->run(32);
    ASSERT_EQ(1u, p.calls.size());
    const fake::ProcessCall& call = p.calls[0];
    EXPECT_EQ(32, call.numSamples);
    EXPECT_EQ(c.inputsSeen, call.firstInputSample);
    EXPECT_EQ(c.outputBusChannels, call.outputChannels);
    // An ASSERT, because the loop below uses the expected size to index the host's buffers.
    ASSERT_EQ(c.hostOutputs.size(), instance.context->out.size());
    // The first and the last sample of the 32 show that the block was filled, and sample 32 shows
    // that nothing was written past it.
    for (std::size_t k = 0; k < c.hostOutputs.size(); ++k) {
        EXPECT_EQ(c.hostOutputs[k], instance.context->out[k][0]) << "host output " << k;
        EXPECT_EQ(c.hostOutputs[k], instance.context->out[k][31]) << "host output " << k;
        EXPECT_EQ(testhost::Context::kUntouched, instance.context->out[k][32]) << "beyond the block, host output " << k;
    }
}

// For the remapped row the input list reads straight off the map, but the output list is its
// inverse. Plug-in channel 4 belongs to host channel 3, so host output 3 carries m(0, 4). In the
// same way host output 4 carries m(0, 5) and host output 5 carries m(0, 3). For two channels the
// order is the same on both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstanceLayout,
    ::testing::Values(
        // The host still has an input field (two channels, from the output
        // stem), but the plug-in gets no input bus.
        LayoutCase{"NoInputTwoOutputs", 0, 2, 0, nullptr, {}, {Arr::kStereo}, {}, {2}, {m(0, 0), m(0, 1)}},
        LayoutCase{"StereoEffect", 2, 2, 0, nullptr, {Arr::kStereo}, {Arr::kStereo}, {{v(0), v(1)}}, {2}, {m(0, 0), m(0, 1)}},
        LayoutCase{"MonoSideChainAfterTheMainInput", 2, 2, 1, nullptr, {Arr::kStereo, Arr::kMono}, {Arr::kStereo},
                   {{v(0), v(1)}, {kSide}}, {2}, {m(0, 0), m(0, 1)}},
        // Without a main input the side chain is the first input bus, and
        // each of its channels hears the host's one side-chain channel.
        LayoutCase{"StereoSideChainWithoutMainInput", 0, 2, 2, nullptr, {Arr::kStereo}, {Arr::kStereo},
                   {{kSide, kSide}}, {2}, {m(0, 0), m(0, 1)}},
        // Plug-in channel k is host channel 0, 2, 1, 5, 3, 4 going out, and
        // comes from the same host channel going in.
        LayoutCase{"SixChannelsRemapped", 6, 6, 0, nullptr, {k51}, {k51},
                   {{v(0), v(2), v(1), v(5), v(3), v(4)}}, {6},
                   {m(0, 0), m(0, 2), m(0, 1), m(0, 4), m(0, 5), m(0, 3)}},
        LayoutCase{"FiveChannelsInOrder", 5, 5, 0, nullptr, {AAXWrapper_SpeakerArrangementForChannels(5)},
                   {AAXWrapper_SpeakerArrangementForChannels(5)}, {{v(0), v(1), v(2), v(3), v(4)}}, {5},
                   {m(0, 0), m(0, 1), m(0, 2), m(0, 3), m(0, 4)}},
        // An aux output of -1 channels counts as the main output's two and
        // is asked for with -1 (no arrangement); aux buses follow the main
        // output on the host's channels in list order.
        LayoutCase{"AuxOutputsAfterTheMainOutput", 2, 2, 0, kAuxOutputs, {Arr::kStereo},
                   {Arr::kStereo, Arr::kEmpty, Arr::kMono}, {{v(0), v(1)}}, {2, 2, 1},
                   {m(0, 0), m(0, 1), m(1, 0), m(1, 1), m(2, 0)}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return p.param.name; });

using InstanceFields = InstanceTest;

TEST_F(InstanceFields, KeepsTheMeterIdsAndNumbersFieldsAsRegistered)
{
    AAXWrapper_EffectDescription effect = makeEffect(2, 2, 1, kTwoPorts, kOnePort, kAuxOutputs);
    effect.meters = kMeters;
    use(effect);
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    const AAXWrapper& wrapper = *instance.wrapperParameters().wrapper();
    // The ids come in list order, and the end entry with its id of 0 is not among them.
    EXPECT_EQ((std::vector<AAX_CTypeID>{0x4D657431u, 0x4D657432u}), wrapper.meterIds());
    const AAXWrapper_ContextLayout& layout = wrapper.layout();
    // The optional fields follow one another, one for each port or aux output. The side chain
    // takes 4, the two MIDI inputs 5 and 6, the MIDI output 7 and the two aux outputs 8 and 9.
    // Both meters share field 10, which makes 11 fields in all.
    EXPECT_EQ(4, layout.sideChain);
    EXPECT_EQ(5, layout.firstMidiIn);
    EXPECT_EQ(7, layout.firstMidiOut);
    EXPECT_EQ(8, layout.firstAuxOut);
    EXPECT_EQ(10, layout.meters);
    EXPECT_EQ(11, layout.fieldCount);
}

// --- MIDI ---------------------------------------------------------------------

using InstanceMidi = InstanceTest;

TEST_F(InstanceMidi, InputPortIIsEventBusIAndEventBusIIsOutputPortI)
{
    use(makeEffect(0, 2, 0, kTwoPorts, kTwoPorts));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    testhost::Context& ctx = *instance.context;
    // In a status byte the upper four bits are the kind and the lower four the channel counted
    // from 0, so 0x93 reaches the plug-in as channel 3.
    ctx.midiIn[0].add(5, 0x93, 60, 100); // note on, channel 4
    ctx.midiIn[0].add(7, 0x90, 61, 0);   // note on with velocity 0: a note off
    ctx.midiIn[0].add(1, 0xB0, 7, 90);   // a controller: not an event
    ctx.midiIn[0].add(3, 0x40, 1, 2);    // no status byte: ignored
    ctx.midiIn[1].add(2, 0x81, 62, 64);  // note off, channel 2
    ctx.midiIn[1].add(9, 0xA1, 62, 127); // poly pressure
    ctx.run(64);

    ASSERT_EQ(1u, processor().calls.size());
    const std::vector<fake::SeenEvent>& events = processor().calls[0].events;
    // Six packets went in; the controller and the one without a status byte are gone. The order of
    // the rest is by time: offsets 2, 5, 7 and 9.
    ASSERT_EQ(4u, events.size());
    using E = Steinberg::Vst::Event;
    // In time order across both ports.
    EXPECT_EQ(1, events[0].bus);
    EXPECT_EQ(2, events[0].offset);
    EXPECT_EQ(E::kNoteOffEvent, events[0].type);
    EXPECT_EQ(1, events[0].channel);
    EXPECT_EQ(62, events[0].pitch);
    // Velocities are scaled from 0..127 to 0..1 on the way in, and the way out has to undo it
    // exactly: the 64 comes back as 64 below.
    EXPECT_FLOAT_EQ(64.0f / 127.0f, events[0].velocity);
    EXPECT_EQ(0, events[1].bus);
    EXPECT_EQ(5, events[1].offset);
    EXPECT_EQ(E::kNoteOnEvent, events[1].type);
    EXPECT_EQ(3, events[1].channel);
    EXPECT_EQ(60, events[1].pitch);
    EXPECT_FLOAT_EQ(100.0f / 127.0f, events[1].velocity);
    EXPECT_EQ(0, events[2].bus);
    EXPECT_EQ(7, events[2].offset);
    EXPECT_EQ(E::kNoteOffEvent, events[2].type);
    EXPECT_EQ(61, events[2].pitch);
    EXPECT_EQ(1, events[3].bus);
    EXPECT_EQ(E::kPolyPressureEvent, events[3].type);

    // The fake echoes each event to the event output bus of its index.
    ASSERT_EQ(2u, ctx.midiOut[0].posted.size());
    EXPECT_EQ(5u, ctx.midiOut[0].posted[0].mTimestamp);
    EXPECT_EQ((std::array<std::uint8_t, 3>{0x93, 60, 100}),
              (std::array<std::uint8_t, 3>{ctx.midiOut[0].posted[0].mData[0], ctx.midiOut[0].posted[0].mData[1],
                                           ctx.midiOut[0].posted[0].mData[2]}));
    // The note-on with velocity 0 had become a note-off event, so it leaves with a true note-off
    // status and does not return in its first form.
    EXPECT_EQ(0x80, ctx.midiOut[0].posted[1].mData[0]);
    EXPECT_EQ(61, ctx.midiOut[0].posted[1].mData[1]);
    ASSERT_EQ(2u, ctx.midiOut[1].posted.size());
    EXPECT_EQ(2u, ctx.midiOut[1].posted[0].mTimestamp);
    EXPECT_EQ(0x81, ctx.midiOut[1].posted[0].mData[0]);
    EXPECT_EQ(64, ctx.midiOut[1].posted[0].mData[2]);
    EXPECT_EQ(0xA1, ctx.midiOut[1].posted[1].mData[0]);
    EXPECT_EQ(3u, ctx.midiOut[1].posted[1].mLength);
}

TEST_F(InstanceMidi, EventsOfBusesWithoutAnOutputPortAreDropped)
{
    fake::Behaviour behaviour;
    behaviour.echoBusOffset = 1; // bus 0 echoes to bus 1, which has no port
    use(makeEffect(0, 2, 0, kOnePort, kOnePort), behaviour);
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    instance.context->midiIn[0].add(0, 0x90, 60, 100);
    instance.context->run(16);
    // The plug-in did get the event, so the empty output port is due to the drop on the way out
    // and not to a lost input.
    EXPECT_EQ(1u, processor().calls.at(0).events.size());
    EXPECT_TRUE(instance.context->midiOut[0].posted.empty());
}

// --- The callback under stress ------------------------------------------------

// A flood or an odd event on any side of the callback: the host's input
// ports, the plug-in's output, timestamps outside the block, events out of
// order, a bus without channels at the end. Each note-on carries its place
// in its port's packets (channel, pitch and velocity bits), so that which
// events were kept, and in which order, shows.
void addNumbered(testhost::MidiNode& node, int i, std::uint32_t at)
{
    // The number is spread over 4 channel bits, 7 pitch bits and 6 velocity bits. For i = 2100
    // that gives channel 4, pitch 3 and velocity 1 + 1 = 2. The velocity starts at 1 because a
    // note-on with velocity 0 would arrive as a note-off.
    node.add(at, static_cast<std::uint8_t>(0x90 | (i & 0x0F)), static_cast<std::uint8_t>((i >> 4) & 0x7F),
             static_cast<std::uint8_t>(1 + ((i >> 11) & 0x3F)));
}
int numberOf(const fake::SeenEvent& e)
{
    // Rounds, because the float made by dividing by 127 may lie just below the whole number when
    // it is multiplied back.
    const int velocity = static_cast<int>(std::lround(e.velocity * 127.0f));
    // Undoes addNumbered: channel 4, pitch 3 and velocity 2 give 4 + 48 + 2048 = 2100.
    return e.channel | (e.pitch << 4) | ((velocity - 1) << 11);
}

const AAXWrapper_AuxOutputDescription kEmptyAuxLast[] = {{"Aux A", 1}, {"Empty", 0}, {nullptr, 0}};
// The input limit holds for both ports together, not for each; the table expects the plug-in's own
// output to be cut at the same number.
constexpr int kCapacity = AAXWrapper::kMaxEventsPerCallback;
constexpr std::int32_t kBlock = 64;

struct PortInput {
    int count;
    std::uint32_t (*at)(int i); // timestamp of the i-th packet
};

struct StressCase {
    const char* name;
    const AAXWrapper_AuxOutputDescription* aux;
    // May hold fewer than two entries; the ports left out then get no packets.
    std::vector<PortInput> input;          // per MIDI input port, of two
    std::vector<Steinberg::int32> written; // offsets the plug-in writes to event output bus 0
    std::vector<int> keptPerPort;          // events the plug-in gets per port: each port's first ones
    std::vector<int> postedPerPort;        // packets per MIDI output port (the plug-in echoes its input)
    std::vector<std::uint32_t> postedAt;   // timestamps on output port 0, when given
    std::vector<int> outputBusChannels;
};

void PrintTo(const StressCase& c, std::ostream* os) { *os << c.name; }

std::vector<Steinberg::int32> offsets(int count, Steinberg::int32 (*at)(int i))
{
    // Lists the offsets in call order and does not sort them, since the plug-in's events go out as
    // listed.
    std::vector<Steinberg::int32> v;
    for (int i = 0; i < count; ++i)
        v.push_back(at(i));
    return v;
}

class CallbackUnderStress : public InstanceTest, public ::testing::WithParamInterface<StressCase> {};

TEST_P(CallbackUnderStress, KeepsWithinCapacityFairInOrderAndInsideTheBlock)
{
    const StressCase& c = GetParam();
    fake::Behaviour behaviour;
    behaviour.writeOutputAt = c.written;
    use(makeEffect(2, 2, 0, kTwoPorts, kTwoPorts, c.aux), behaviour);
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    testhost::Context& ctx = *instance.context;
    for (std::size_t port = 0; port < c.input.size(); ++port)
        for (int i = 0; i < c.input[port].count; ++i)
            addNumbered(ctx.midiIn[port], i, c.input[port].at(i));
    ctx.run(kBlock);

    ASSERT_EQ(1u, processor().calls.size());
    const fake::ProcessCall& call = processor().calls[0];
    // Both start with two places, so a port that kept nothing still shows as 0 in the comparison.
    std::vector<int> kept(2, 0);
    std::vector<std::vector<int>> numbers(2);
    for (std::size_t k = 0; k < call.events.size(); ++k) {
        const fake::SeenEvent& e = call.events[k];
        // The helper's velocities start at 1, so each numbered packet has to arrive as a note-on;
        // numberOf() would misread any other type.
        ASSERT_EQ(Steinberg::Vst::Event::kNoteOnEvent, e.type);
        ASSERT_TRUE(e.bus == 0 || e.bus == 1) << e.bus;
        ++kept[static_cast<std::size_t>(e.bus)];
        numbers[static_cast<std::size_t>(e.bus)].push_back(numberOf(e));
        ASSERT_GE(e.offset, 0);
        ASSERT_LT(e.offset, kBlock);
        if (k == 0)
            continue;
        // In time order; at the same sample in arrival order, port by port.
        const fake::SeenEvent& before = call.events[k - 1];
        ASSERT_LE(before.offset, e.offset) << "event " << k;
        if (before.offset == e.offset) {
            // Pairs compare the port first and then the number. In the flood with i % 64, packets
            // 0 and 64 share sample 0 and must arrive in that order. The comparison is strict, so
            // an event delivered twice in a row fails as well.
            ASSERT_LT(std::make_pair(before.bus, numberOf(before)), std::make_pair(e.bus, numberOf(e))) << "event " << k;
        }
    }
    EXPECT_EQ(c.keptPerPort, kept);
    for (int port = 0; port < 2; ++port) {
        // Sorted, the kept numbers must run 0, 1, 2 and so on without a gap. This proves that
        // overflow drops the packets that arrived last on a port, whatever their timestamps are.
        std::vector<int> sorted = numbers[static_cast<std::size_t>(port)];
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(static_cast<int>(i), sorted[i]) << "port " << port << " kept a later event before an earlier one";
    }

    std::vector<int> posted;
    for (const testhost::MidiNode& node : ctx.midiOut) {
        posted.push_back(static_cast<int>(node.posted.size()));
        // Timestamps are unsigned, so a negative offset that slipped through would appear as a
        // huge number and fail the same check.
        for (const AAX_CMidiPacket& packet : node.posted)
            ASSERT_LT(packet.mTimestamp, static_cast<std::uint32_t>(kBlock));
    }
    EXPECT_EQ(c.postedPerPort, posted);
    // An empty list means that the case says nothing about exact timestamps; the range was checked
    // above in any case.
    if (!c.postedAt.empty()) {
        std::vector<std::uint32_t> at;
        for (const AAX_CMidiPacket& packet : ctx.midiOut[0].posted)
            at.push_back(packet.mTimestamp);
        EXPECT_EQ(c.postedAt, at);
    }
    if (!c.outputBusChannels.empty()) {
        EXPECT_EQ(c.outputBusChannels, call.outputChannels);
        // The channel array must be null for a bus with 0 channels and present for all others, so
        // both directions are tested.
        for (std::size_t b = 0; b < call.outputChannels.size(); ++b)
            EXPECT_EQ(call.outputChannels[b] == 0, call.outputArrayNull.at(b)) << "output bus " << b;
    }
}

// In the row with events outside the block, offsets 1003 and 64 are pulled back to 63 and -5
// becomes 0, while the order stays as written: 63, 0, 63, 0, 63. When both ports flood, each gets
// half the places, although port 1 has fewer packets and earlier timestamps. In the last row (i *
// 37) % 64 starts 0, 37, 10, 47 and visits all 64 samples before it repeats, as 37 is odd.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackUnderStress,
    ::testing::Values(
        StressCase{"InputFloodOnOnePort", nullptr, {{3000, [](int i) { return std::uint32_t(i % 64); }}}, {},
                   {kCapacity, 0}, {kCapacity, 0}, {}, {2}},
        // The quiet port keeps its event; the flooding one gives up the place.
        StressCase{"FloodOnPort0AndOneEventOnPort1", nullptr,
                   {{1500, [](int i) { return std::uint32_t(i % 64); }}, {1, [](int) { return 10u; }}}, {},
                   {kCapacity - 1, 1}, {kCapacity - 1, 1}, {}, {2}},
        StressCase{"BothPortsFloodAndShareEqually", nullptr,
                   {{1500, [](int i) { return std::uint32_t(i % 64); }}, {700, [](int i) { return std::uint32_t(i % 7); }}},
                   {}, {kCapacity / 2, kCapacity / 2}, {kCapacity / 2, kCapacity / 2}, {}, {2}},
        StressCase{"OutputFloodFromThePlugIn", nullptr, {},
                   offsets(3000, [](int i) { return Steinberg::int32(i % 64); }), {0, 0}, {kCapacity, 0}, {}, {2}},
        StressCase{"OutputEventsOutsideTheBlock", nullptr, {}, {1003, -5, 63, 0, kBlock}, {0, 0}, {5, 0},
                   {63, 0, 63, 0, 63}, {2}},
        StressCase{"ZeroChannelAuxOutputListedLast", kEmptyAuxLast, {{1, [](int) { return 3u; }}}, {}, {1, 0}, {1, 0},
                   {3}, {2, 1, 0}},
        // Exactly the capacity, out of order on both ports: nothing lost.
        StressCase{"OutOfOrderEventsOnTwoPorts", nullptr,
                   {{kCapacity / 2, [](int i) { return std::uint32_t(63 - i % 64); }},
                    {kCapacity / 2, [](int i) { return std::uint32_t((i * 37) % 64); }}},
                   {}, {kCapacity / 2, kCapacity / 2}, {kCapacity / 2, kCapacity / 2}, {}, {2}}),
    [](const ::testing::TestParamInfo<StressCase>& p) { return p.param.name; });

// --- The audio callback's edges -----------------------------------------------

using AudioCallback = InstanceTest;

TEST_F(AudioCallback, ABlockLongerThanTheMaximumIsProcessedInPiecesWithItsEvents)
{
    use(makeEffect(2, 2, 0, kOnePort, kOnePort));
    Instance instance;
    // Set before start(), because Initialize reads the maximum and passes it to the plug-in.
    instance.host.maxBufferLength = 64;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    // The host's buffers are longer than the maximum it announced.
    instance.context = std::make_unique<testhost::Context>(*instance.wrapperParameters().effect(), 150);
    // The new context's private data does not name the wrapper yet; without this call the callback
    // would pass over it.
    ASSERT_EQ(AAX_SUCCESS, instance.parameters->ResetFieldData(0, instance.context->privateData, 8));
    // On both sides of each piece boundary, and beyond the block (its last
    // sample).
    for (std::uint32_t at : {0u, 63u, 64u, 127u, 128u, 500u})
        instance.context->midiIn[0].add(at, 0x90, static_cast<std::uint8_t>(at % 128), 100);
    instance.context->run(150);

    const std::vector<fake::ProcessCall>& calls = processor().calls;
    // 150 samples with a maximum of 64 make pieces of 64, 64 and 22.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(64, calls[0].numSamples);
    EXPECT_EQ(64, calls[1].numSamples);
    EXPECT_EQ(22, calls[2].numSamples);
    // Offsets count from the start of their piece: 127 becomes 127 - 64 = 63, and 128 becomes 0 in
    // the third piece. The event at 500 is moved to the block's last sample, 149, which is 149 -
    // 128 = 21.
    const std::vector<std::vector<int>> expected = {{0, 63}, {0, 63}, {0, 21}};
    for (std::size_t piece = 0; piece < calls.size(); ++piece) {
        std::vector<int> seen;
        for (const fake::SeenEvent& e : calls[piece].events)
            seen.push_back(e.offset);
        EXPECT_EQ(expected[piece], seen) << "piece " << piece;
    }
    for (const auto& channel : instance.context->out)
        for (int s = 0; s < 150; ++s)
            ASSERT_NE(testhost::Context::kUntouched, channel[static_cast<std::size_t>(s)]) << "sample " << s;
    // Echoed events leave with the block's own timestamps.
    std::vector<std::uint32_t> posted;
    for (const AAX_CMidiPacket& packet : instance.context->midiOut[0].posted)
        posted.push_back(packet.mTimestamp);
    // The start of each piece is added back on the way out: 64 + 63 = 127 and 128 + 21 = 149.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 63, 64, 127, 128, 149}), posted);
}

TEST_F(AudioCallback, ZeroSamplesIsAFlushWithTheBlocksEvents)
{
    use(makeEffect(2, 2, 0, kOnePort, kOnePort));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    instance.context->midiIn[0].add(5, 0x90, 60, 100);
    instance.context->midiIn[0].add(0, 0x80, 61, 0);
    instance.context->run(0);
    ASSERT_EQ(1u, processor().calls.size());
    const fake::ProcessCall& flush = processor().calls[0];
    EXPECT_EQ(0, flush.numSamples);
    ASSERT_EQ(2u, flush.events.size());
    // Without samples both events fall on offset 0, so their given times 5 and 0 no longer count
    // and the order of arrival decides.
    EXPECT_EQ(60, flush.events[0].pitch);
    EXPECT_EQ(61, flush.events[1].pitch);
    for (const fake::SeenEvent& e : flush.events)
        EXPECT_EQ(0, e.offset);
    ASSERT_EQ(2u, instance.context->midiOut[0].posted.size());
    EXPECT_EQ(0u, instance.context->midiOut[0].posted[0].mTimestamp);
}

TEST_F(AudioCallback, ProcessGetsBothParameterChangeLists)
{
    use(makeEffect(2, 2));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    instance.context->run(16);
    // A block without samples must bring both lists too, since a plug-in may use them in any call.
    instance.context->run(0);
    ASSERT_EQ(2u, processor().calls.size());
    // The fake also writes a point in each call, so the second record shows that the output list
    // still takes a change after the first block.
    for (const fake::ProcessCall& call : processor().calls)
        EXPECT_TRUE(call.parameterChanges) << "an empty input list and an output list that takes a change";
}

TEST_F(AudioCallback, StoppingWaitsForTheRunningCallback)
{
    fake::Behaviour behaviour;
    // Holds the callback open so that the stop below can overlap it. The overlap happens only if
    // this thread gets to Uninitialize within the 30 ms.
    behaviour.lingerInProcessMs = 30;
    use(makeEffect(2, 2), behaviour);
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    std::thread audio([&] { instance.context->run(16); });
    // Waits for the flag that process() sets on entry; starting the thread alone would not show
    // that the block is already running.
    while (!processor().enteredProcess.load())
        std::this_thread::yield();
    EXPECT_EQ(AAX_SUCCESS, instance.parameters->Uninitialize()); // while process() runs
    // stoppedDuringProcess and calls are plain members written on the audio thread, so they may be
    // read only after the join.
    audio.join();
    EXPECT_FALSE(processor().stoppedDuringProcess) << "the plug-in was stopped inside process()";
    EXPECT_EQ(1u, processor().calls.size());
}

TEST_F(AudioCallback, SilenceWhenTheInstanceIsNotRunning)
{
    use(makeEffect(2, 2));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    // Before Initialize: the private data already names the wrapper.
    testhost::Context early(*instance.wrapperParameters().effect(), 512);
    ASSERT_EQ(AAX_SUCCESS, instance.parameters->ResetFieldData(0, early.privateData, 8));
    early.run(32);
    // The context already leads to a wrapper, so it is the missing start, not a missing instance,
    // that keeps the block from the plug-in.
    EXPECT_TRUE(processor().calls.empty());
    EXPECT_EQ(0.0f, early.out[0][0]);
    EXPECT_EQ(0.0f, early.out[1][31]);
    // Silence covers the 32 samples of the block and leaves the rest of the buffer as it was.
    EXPECT_EQ(testhost::Context::kUntouched, early.out[1][32]);

    instance.start();
    ASSERT_EQ(AAX_SUCCESS, instance.parameters->Uninitialize());
    // The context still points at a living wrapper that has been stopped; a callback that comes
    // late must write zeros and not reach the plug-in.
    instance.context->run(32);
    EXPECT_EQ(0.0f, instance.context->out[0][0]);
}

TEST_F(AudioCallback, AFailingProcessGivesSilence)
{
    fake::Behaviour behaviour;
    behaviour.processFails = true;
    use(makeEffect(2, 2), behaviour);
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    instance.context->run(32);
    // The fake fills the buffers before it fails, so the markers 101 and 102 would show here if
    // its output got through.
    EXPECT_EQ(0.0f, instance.context->out[0][0]);
    EXPECT_EQ(0.0f, instance.context->out[1][31]);
}

TEST_F(AudioCallback, IgnoresContextsWithoutAWrapper)
{
    use(makeEffect(2, 2));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    instance.start();
    testhost::Context blank(*instance.wrapperParameters().effect(), 512); // private data never reset
    // A copy of the pointer table, so that clearing the private data field leaves blank itself as
    // it was.
    std::vector<void*> noPrivateData = blank.fields;
    noPrivateData[0] = nullptr;
    // Covers a null context, private data that was not reset, a null private data pointer and a
    // real instance. The real one stands last, so the callback has to skip the others and go on,
    // not stop at the first.
    void* instances[] = {nullptr, blank.fields.data(), noPrivateData.data(), instance.context->fields.data()};
    // The callback is called directly here, so the block length is set by hand.
    instance.context->bufferLength = 8;
    AAXWrapper_ProcessProc(instances, instances + 4);
    // Two equal null pointers form an empty range, which must do nothing.
    AAXWrapper_ProcessProc(nullptr, nullptr);
    EXPECT_EQ(1u, processor().calls.size()) << "only the real instance was processed";
    EXPECT_EQ(testhost::Context::kUntouched, blank.out[0][0]);

    EXPECT_EQ(AAX_ERROR_INVALID_ARGUMENT, instance.parameters->ResetFieldData(0, nullptr, 8));
    // Half of the 8 bytes that the other calls pass, so the size has to be checked before anything
    // is written.
    unsigned char tooSmall[4] = {};
    EXPECT_EQ(AAX_ERROR_INVALID_ARGUMENT, instance.parameters->ResetFieldData(0, tooSmall, sizeof tooSmall));
}

// --- Memory -------------------------------------------------------------------

using InstanceMemory = InstanceTest;

TEST_F(InstanceMemory, EventStorageIsMadeWhenProcessingStartsAndTheCallbackAllocatesNothing)
{
    fake::Behaviour behaviour;
    behaviour.recordCalls = false; // the fake's own records would allocate on the audio thread
    behaviour.writeOutputAt = {1, 2, 3};
    use(makeEffect(2, 2, 0, kTwoPorts, kTwoPorts), behaviour);
    Instance instance;
    {
        // Creation does need some memory, so the limit is not zero but a quarter of what one full
        // event list would take. Event storage made this early would go over it.
        testhost::AllocationCount creation;
        ASSERT_TRUE(instance.create(0));
        // A host making instances it never runs (a scan, a project load)
        // pays for no event storage.
        EXPECT_LT(creation.bytes(), sizeof(Steinberg::Vst::Event) * kCapacity / 4);
    }
    instance.start();
    testhost::Context& ctx = *instance.context;
    // 2000 packets are more than one callback keeps, and the offsets 256 to 299 lie past the
    // block, so overflow and clamping both run under the count.
    for (int i = 0; i < 2000; ++i)
        addNumbered(ctx.midiIn[static_cast<std::size_t>(i % 2)], i, static_cast<std::uint32_t>(i % 300));
    // The test's own record of posted packets must not grow during the count. Two callbacks of at
    // most kCapacity packets each fit in twice that room.
    ctx.midiOut[0].posted.reserve(2 * kCapacity);
    ctx.midiOut[1].posted.reserve(2 * kCapacity);
    // Made after the reservations, and on the thread that runs the callbacks, since the totals are
    // kept per thread.
    testhost::AllocationCount callback;
    ctx.run(256);
    ctx.run(0);
    EXPECT_EQ(0u, callback.allocations());
}

// --- Latency ------------------------------------------------------------------

using InstanceLatency = InstanceTest;

TEST_F(InstanceLatency, NotificationWritesTheEntryThatEveryInstanceShares)
{
    fake::Behaviour behaviour;
    behaviour.latency = 32;
    use(makeEffect(2, 2), behaviour);
    // Two instances of the same effect: a value written through one must be visible through the
    // other. processor() cannot be used here, as it expects a single one.
    Instance first, second;
    ASSERT_TRUE(first.create(0));
    ASSERT_TRUE(second.create(0));
    first.start();
    second.start();
    EXPECT_EQ(32, first.host.latencySet);
    EXPECT_EQ(0, effects_[0].latency) << "Initialize only tells the host";

    // Differs from the 32 that Initialize announced, so the entry shows that the notification
    // takes what the host reports and not what the plug-in said.
    first.host.latencyReported = 77;
    EXPECT_EQ(AAX_SUCCESS, first.parameters->NotificationReceived(AAX_eNotificationEvent_SignalLatencyChanged, nullptr, 0));
    EXPECT_EQ(77, effects_[0].latency);
    // Both instances refer to the one entry by address, so there is no copy that could keep an old
    // latency.
    EXPECT_EQ(&effects_[0], second.wrapperParameters().effect());
    EXPECT_EQ(77, GetPluginDescription()->effects[0].latency);

    second.host.latencyReported = 5;
    // The host would now report 5, but an unrelated notification must leave the shared entry at 77
    // and still return success.
    EXPECT_EQ(AAX_SUCCESS, second.parameters->NotificationReceived(0x41424344u, nullptr, 0)) << "other notifications";
    EXPECT_EQ(77, effects_[0].latency);
}

TEST_F(InstanceLatency, NotificationBeforeInitializeChangesNothing)
{
    use(makeEffect(2, 2));
    Instance instance;
    ASSERT_TRUE(instance.create(0));
    // A value that neither the defaults nor the fake produce, so any write by the refused
    // notification would show.
    effects_[0].latency = 9;
    EXPECT_EQ(AAX_ERROR_NOT_INITIALIZED,
              instance.parameters->NotificationReceived(AAX_eNotificationEvent_SignalLatencyChanged, nullptr, 0));
    EXPECT_EQ(9, effects_[0].latency);
}

// --- Concurrency --------------------------------------------------------------

using InstanceCreation = InstanceTest;

TEST_F(InstanceCreation, ManyThreadsAtOnceEachGetAnInstance)
{
    use(makeEffect(2, 2, 0, kOnePort, kOnePort));
    constexpr int kThreads = 24;
    // Each thread writes only its own element, and the main thread reads after the joins, so no
    // lock is needed.
    std::array<bool, kThreads> made{};
    std::array<float, kThreads> heard{};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            // A starting gate: no thread goes on until all 24 have arrived, which makes the
            // creations overlap as far as the scheduler allows.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            Instance instance;
            made[static_cast<std::size_t>(i)] = instance.create(0);
            if (!made[static_cast<std::size_t>(i)])
                return;
            instance.start();
            instance.context->run(8);
            heard[static_cast<std::size_t>(i)] = instance.context->out[1][0];
            // Each thread reports its own index as the latency, and all of them write it to the
            // one shared entry.
            instance.host.latencyReported = i;
            instance.parameters->NotificationReceived(AAX_eNotificationEvent_SignalLatencyChanged, nullptr, 0);
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_TRUE(made[static_cast<std::size_t>(i)]) << "thread " << i;
        EXPECT_EQ(fake::outputMarker(0, 1), heard[static_cast<std::size_t>(i)]) << "thread " << i;
    }
    // Each creation asks for the factory once; a result shared between threads would make this
    // number smaller.
    EXPECT_EQ(kThreads, testhost::factoryCalls());
    EXPECT_EQ(static_cast<std::size_t>(kThreads), factory_->processors().size());
    // Which thread writes last is not fixed, so only the range can be checked: one of the indices
    // 0 to 23.
    EXPECT_GE(effects_[0].latency, 0);
    EXPECT_LT(effects_[0].latency, kThreads);
}

// --- Editor -------------------------------------------------------------------

TEST(EffectEditor, HasAFixedViewSizeAndIsCounted)
{
    // Runs without the fixture, because the editor object needs neither a description nor a
    // factory. The live count is therefore checked here by hand, once after creation and once
    // after the release.
    AAX_IEffectGUI* gui = NewEffectGUI();
    ASSERT_NE(nullptr, gui);
    EXPECT_EQ(1, AAX_LiveObjectCount());
    std::int32_t width = 0, height = 0;
    EXPECT_EQ(AAX_SUCCESS, gui->GetViewSize(&width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(0u, gui->Release());
    EXPECT_EQ(0, AAX_LiveObjectCount());
}

} // namespace
