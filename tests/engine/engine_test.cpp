// The stand-in sound engine Halvo2.vst3 as a host meets it: loaded by path
// with the system loader, its factory and four classes, and its processors
// driven in the host's order through set-up, processing and tear-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "platform/vst3/pluginterfaces/vst/ivsthostapplication.h"
#include "shell/class_ids.h"
#include "tests/support/support.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using halvo::test::Library;
using halvo::test::systemPath;

// The macro expands to four comma-separated words, which become the four constructor arguments.
// The engine's factory uses the same words, so a changed ID reaches both sides.
const FUID kInstrumentId{HALVO2_INSTRUMENT_PROCESSOR_UID};
const FUID kFxId{HALVO2_FX_PROCESSOR_UID};
const FUID kUnknownClassId{0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF};

// The module, loaded by full path the way a host loads it.
Library engineLibrary(const std::string& path = HALVO_ENGINE_PATH) { return Library(systemPath(path)); }

// The reference count of a live object, read without changing it.
uint32 countOf(FUnknown* object)
{
    // Raises the count and returns what the matching release reports, which is the count before
    // the call: 2 goes to 3 and back to 2. The object has to hold at least one reference already,
    // or the release would be its last.
    object->addReference();
    return object->releaseReference();
}

// A host object owning one reference; release() hands it back and returns
// the count that is left.
template <class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(T* object) : object_(object) {}
    // Leaves the source empty, so one destructor gives the reference back. Declaring the move
    // operations also removes copying, which would release the same reference twice.
    Owned(Owned&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    // Swaps instead of releasing: the reference held before goes to the source and is given back
    // when that is destroyed. Assigning from a temporary therefore drops the old object at the end
    // of the statement.
    Owned& operator=(Owned&& other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Owned()
    {
        if (object_ != nullptr)
            object_->releaseReference();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Needs a non-empty owner. The pointer is cleared first, so the destructor does not release
    // again after the caller has seen the count.
    uint32 release()
    {
        T* object = object_;
        object_ = nullptr;
        return object->releaseReference();
    }

private:
    T* object_ = nullptr;
};

// The host's side of the ABI: a host context and event lists that live on
// the test's stack and count the references taken on them.
class TestHost final : public IHostApplication {
public:
    tresult PLUGIN_API findInterface(const TUID queried, void** obj) override
    {
        *obj = nullptr;
        // Answers the two interfaces this object implements; any other query leaves the null
        // written above and takes no reference.
        if (!FUnknown::iid.equals(queried) && !IHostApplication::iid.equals(queried))
            return kNoInterface;
        addReference();
        *obj = static_cast<IHostApplication*>(this);
        return kResultOk;
    }
    // Only counts. The object lives in the fixture, so reaching zero deletes nothing, and a count
    // that is off can be read afterwards.
    uint32 PLUGIN_API addReference() override { return ++references; }
    uint32 PLUGIN_API releaseReference() override { return --references; }
    tresult PLUGIN_API getName(String128 name) override
    {
        name[0] = 0;
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID /*cid*/, TUID /*iid*/, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
    // Starts at the test's own reference; TearDown expects exactly this value once the engine has
    // returned everything it took.
    uint32 references = 1;
};

// Serves as both the input and the output list of a block: the engine reads through getEvent and
// appends through addEvent, while the tests fill and inspect the vector directly.
class TestEventList final : public IEventList {
public:
    tresult PLUGIN_API findInterface(const TUID queried, void** obj) override
    {
        *obj = nullptr;
        if (!FUnknown::iid.equals(queried) && !IEventList::iid.equals(queried))
            return kNoInterface;
        addReference();
        *obj = static_cast<IEventList*>(this);
        return kResultOk;
    }
    uint32 PLUGIN_API addReference() override { return ++references; }
    uint32 PLUGIN_API releaseReference() override { return --references; }
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override
    {
        // Valid indices run from 0 to the count minus one; an empty list refuses index 0.
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        e = events[static_cast<size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override
    {
        // Stores a copy, so the recorded event does not depend on the caller's object. A pointer
        // inside a data event is copied as a pointer, without the bytes behind it.
        events.push_back(e);
        return kResultOk;
    }
    std::vector<Event> events;
    uint32 references = 1;
};

// The event is zeroed first, so channel, bus index and flags are 0 unless a test sets them
// afterwards. The default note ID of -1 stands for a note without one.
Event noteOn(int32 offset, int16 pitch, float velocity, int32 noteId = -1)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOnEvent;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    e.noteOn.noteId = noteId;
    return e;
}

Event noteOff(int32 offset, int16 pitch, int32 noteId = -1)
{
    Event e{};
    e.sampleOffset = offset;
    e.type = Event::kNoteOffEvent;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = noteId;
    return e;
}

// Reads at most size characters, so a fixed-width field that is filled to its end without a
// terminator is not read past.
std::string text(const char* chars, size_t size) { return std::string(chars, strnlen(chars, size)); }

// Loads the module and takes its factory for each test; at the end every
// reference is expected back (the factory at its own one), and the module
// is unloaded.
class EngineTest : public ::testing::Test {
protected:
    // Follows the host's order: load, look up the entry points, InitDll, then the factory. A fatal
    // failure returns from here and gtest skips the test body but still runs TearDown, which is
    // why the pointers start as null and are checked there.
    void SetUp() override
    {
        ASSERT_TRUE(library_.open()) << "cannot load " << library_.path();
        auto getFactory = library_.function<GetFactoryProc>("GetPluginFactory");
        initDll_ = library_.function<InitDllProc>("InitDll");
        exitDll_ = library_.function<ExitDllProc>("ExitDll");
        ASSERT_NE(getFactory, nullptr);
        ASSERT_NE(initDll_, nullptr);
        ASSERT_NE(exitDll_, nullptr);
        ASSERT_TRUE(initDll_());
        factory_ = getFactory();
        ASSERT_NE(factory_, nullptr);
    }
    void TearDown() override
    {
        if (factory_ != nullptr) {
            // getFactory added one reference to the factory's own, so returning it has to leave 1.
            // A higher number means that a test, or an object it made, kept one.
            EXPECT_EQ(1u, factory_->releaseReference()) << "the factory's own reference should be all that is left";
        }
        EXPECT_EQ(1u, host_.references) << "the host context should hold no reference of the engine's";
        if (exitDll_ != nullptr) {
            // Balances the InitDll of SetUp, and comes before the unload because the function
            // lives in the module.
            EXPECT_TRUE(exitDll_());
        }
        library_.close();
        // Asks whether the module has really left the process; a module that stayed loaded would
        // carry its state into the next test.
        EXPECT_FALSE(library_.resident());
    }

    template <class T>
    Owned<T> create(const FUID& cid, const FUID& iid = T::iid)
    {
        // The result is checked with EXPECT because ASSERT cannot be used in a function that
        // returns a value. On failure the caller gets an empty Owned and has to test it before
        // use.
        void* obj = nullptr;
        const tresult result = factory_->createClassInstance(cid.data(), iid.data(), &obj);
        EXPECT_EQ(kResultOk, result);
        // Result and pointer have to agree: an object with an error code would leak, and success
        // without an object would be dereferenced.
        EXPECT_EQ(result == kResultOk, obj != nullptr);
        return Owned<T>(static_cast<T*>(obj));
    }

    // The class entry of the factory with this ID; false when none.
    bool findClass(const TUID cid, PClassInfo& info)
    {
        // Compares all 16 ID bytes of each entry. On success info holds the matching entry; on
        // failure it holds whatever the last query wrote.
        for (int32 i = 0; i < factory_->countClasses(); ++i)
            if (factory_->getClassInfo(i, &info) == kResultOk && std::memcmp(info.cid, cid, 16) == 0)
                return true;
        return false;
    }

    Library library_ = engineLibrary();
    IPluginClassFactory* factory_ = nullptr;
    InitDllProc initDll_ = nullptr;
    ExitDllProc exitDll_ = nullptr;
    TestHost host_;
};

// Suites named for what they show, all on the same loaded-module fixture.
using EngineFactory = EngineTest;
using EngineProcessor = EngineTest;
using EngineEvents = EngineTest;

// ---------------------------------------------------------------------------

TEST(EngineModule, InitAndExitArePairedAndAnUnmatchedExitFails)
{
    Library library = engineLibrary();
    ASSERT_TRUE(library.open());
    auto initDll = library.function<InitDllProc>("InitDll");
    auto exitDll = library.function<ExitDllProc>("ExitDll");
    ASSERT_NE(initDll, nullptr);
    ASSERT_NE(exitDll, nullptr);
    // Nothing has been initialised yet, so this exit has no partner and has to fail.
    EXPECT_FALSE(exitDll());
    EXPECT_TRUE(initDll());
    // A second InitDll is accepted and counted: from here two exits succeed, and the third finds
    // the count at zero and fails.
    EXPECT_TRUE(initDll());
    EXPECT_TRUE(exitDll());
    EXPECT_TRUE(exitDll());
    EXPECT_FALSE(exitDll());
}

TEST(EngineModule, UnloadsAndStartsAfreshWhenLoadedAgain)
{
    Library library = engineLibrary();
    ASSERT_TRUE(library.open());
    ASSERT_TRUE(library.resident());
    // InitDll is not called in this test, so the factory also has to be available without it.
    auto getFactory = library.function<GetFactoryProc>("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    IPluginClassFactory* first = getFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, getFactory()) << "one factory object per load";
    EXPECT_EQ(3u, countOf(first)); // its own reference and the two just taken
    // The two references stay unreturned: a reload must not see them.
    library.close();
    // Without a real unload, the second open would return the same image with its old counts and
    // the checks below would prove nothing.
    EXPECT_FALSE(library.resident());

    ASSERT_TRUE(library.open());
    getFactory = library.function<GetFactoryProc>("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    IPluginClassFactory* again = getFactory();
    ASSERT_NE(again, nullptr);
    // The fresh factory holds its own reference and the one just taken. Had the old image survived
    // with its 3, this would read 4.
    EXPECT_EQ(2u, countOf(again));
    EXPECT_EQ(1u, again->releaseReference());
}

TEST(EngineModule, StagedBundleHoldsTheModule)
{
    // Opens the library at its place inside the bundle, not the plain module path that the other
    // tests use.
    Library library = engineLibrary(HALVO_ENGINE_BUNDLE_LIBRARY);
    ASSERT_TRUE(library.open()) << "cannot load " << library.path();
    auto getFactory = library.function<GetFactoryProc>("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    IPluginClassFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(4, factory->countClasses());
    EXPECT_EQ(1u, factory->releaseReference());
}

// ---------------------------------------------------------------------------

TEST_F(EngineFactory, FactoryAnswersItsOwnInterfacesOnly)
{
    struct Case {
        const char* name;
        FUID iid;
        bool answered;
    };
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, true},
        {"IPluginClassFactory", IPluginClassFactory::iid, true},
        {"IPluginBase", IPluginBase::iid, false},
        {"IComponent", IComponent::iid, false},
        {"IAudioProcessor", IAudioProcessor::iid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that is neither null nor valid, so a refusal that leaves the output untouched
        // is told apart from one that clears it.
        void* obj = reinterpret_cast<void*>(1);
        const tresult result = factory_->findInterface(c.iid.data(), &obj);
        if (c.answered) {
            EXPECT_EQ(kResultOk, result);
            EXPECT_EQ(static_cast<void*>(factory_), obj);
            // The factory's own reference, the one from SetUp and the one this query added. It is
            // returned at once, so the next case starts at 2 again.
            EXPECT_EQ(3u, countOf(factory_));
            factory_->releaseReference();
        } else {
            EXPECT_EQ(kNoInterface, result);
            EXPECT_EQ(nullptr, obj);
            // A refused query must not take a reference.
            EXPECT_EQ(2u, countOf(factory_));
        }
    }
    EXPECT_EQ(kInvalidArgument, factory_->findInterface(FUnknown::iid.data(), nullptr));
}

TEST_F(EngineFactory, FactoryInfoNamesTheVendor)
{
    PFactoryInfo info;
    // Filled with a nonzero byte so that a field the factory does not write shows up in the
    // comparisons instead of passing by chance.
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(kResultOk, factory_->getFactoryInfo(&info));
    EXPECT_EQ("Tolm", text(info.vendor, sizeof info.vendor));
    EXPECT_EQ("", text(info.url, sizeof info.url));
    EXPECT_EQ("", text(info.email, sizeof info.email));
    EXPECT_EQ(0, info.flags) << "no unicode class information is offered";
    EXPECT_EQ(kInvalidArgument, factory_->getFactoryInfo(nullptr));
}

TEST_F(EngineFactory, FactoryOffersBothProcessorsAndTheirControllers)
{
    ASSERT_EQ(4, factory_->countClasses());
    struct Expected {
        const char* category;
        const char* name;
    };
    // The order is part of what is tested: each processor is followed by its controller, and
    // CreatesEachClassAsTheInterfacesItHas relies on these indices.
    const Expected expected[] = {
        {"Audio Module Class", "Halvo 2"},
        {"Component Controller Class", "Halvo 2 Controller"},
        {"Audio Module Class", "Halvo 2 FX"},
        {"Component Controller Class", "Halvo 2 FX Controller"},
    };
    std::vector<FUID> ids;
    for (int32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        PClassInfo info;
        std::memset(&info, 0x55, sizeof info);
        ASSERT_EQ(kResultOk, factory_->getClassInfo(i, &info));
        EXPECT_EQ(expected[i].category, text(info.category, sizeof info.category));
        EXPECT_EQ(expected[i].name, text(info.name, sizeof info.name));
        EXPECT_EQ(PClassInfo::kManyInstances, info.cardinality);
        ids.push_back(FUID::fromTUID(info.cid));
    }
    // Only the processor IDs are shared with the shell through class_ids.h. The controller IDs are
    // not known here, so they are merely required to differ from the rest.
    EXPECT_EQ(kInstrumentId, ids[0]);
    EXPECT_EQ(kFxId, ids[2]);
    // Compares each pair once: four IDs give six comparisons.
    for (size_t a = 0; a < ids.size(); ++a)
        for (size_t b = a + 1; b < ids.size(); ++b)
            EXPECT_NE(ids[a], ids[b]) << a << " and " << b;

    PClassInfo info;
    EXPECT_EQ(kInvalidArgument, factory_->getClassInfo(-1, &info));
    // With four classes, index 3 is the last valid one, so 4 is the first past the end.
    EXPECT_EQ(kInvalidArgument, factory_->getClassInfo(4, &info));
    EXPECT_EQ(kInvalidArgument, factory_->getClassInfo(0, nullptr));
}

TEST_F(EngineFactory, CreatesEachClassAsTheInterfacesItHas)
{
    // A row asks one class for one interface. Processors and controllers are separate objects, so
    // each kind has to refuse the other's interface already at creation.
    struct Case {
        int32 classIndex;
        const char* name;
        FUID iid;
        bool made;
    };
    const Case cases[] = {
        {0, "instrument as IComponent", IComponent::iid, true},
        {0, "instrument as IAudioProcessor", IAudioProcessor::iid, true},
        {0, "instrument as IPluginBase", IPluginBase::iid, true},
        {0, "instrument as FUnknown", FUnknown::iid, true},
        {0, "instrument as IEditController", IEditController::iid, false},
        {0, "instrument as IPluginClassFactory", IPluginClassFactory::iid, false},
        {2, "effect as IComponent", IComponent::iid, true},
        {2, "effect as IAudioProcessor", IAudioProcessor::iid, true},
        {2, "effect as IEditController", IEditController::iid, false},
        {1, "instrument controller as IEditController", IEditController::iid, true},
        {1, "instrument controller as IPluginBase", IPluginBase::iid, true},
        {1, "instrument controller as IComponent", IComponent::iid, false},
        {3, "effect controller as IEditController", IEditController::iid, true},
        {3, "effect controller as IAudioProcessor", IAudioProcessor::iid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PClassInfo info;
        ASSERT_EQ(kResultOk, factory_->getClassInfo(c.classIndex, &info));
        void* obj = reinterpret_cast<void*>(1);
        const tresult result = factory_->createClassInstance(info.cid, c.iid.data(), &obj);
        if (c.made) {
            ASSERT_EQ(kResultOk, result);
            ASSERT_NE(nullptr, obj);
            // The object answers the same interface with the same pointer.
            auto* object = static_cast<FUnknown*>(obj);
            void* again = nullptr;
            // Asking for the interface the object was created with has to give the same pointer
            // and add one reference, which is the 2 counted below.
            ASSERT_EQ(kResultOk, object->findInterface(c.iid.data(), &again));
            EXPECT_EQ(obj, again);
            EXPECT_EQ(2u, countOf(object));
            EXPECT_EQ(1u, object->releaseReference());
            // Zero means that creation handed over exactly one reference and that the object is
            // now gone; object must not be used after this line.
            EXPECT_EQ(0u, object->releaseReference());
        } else {
            EXPECT_EQ(kNoInterface, result);
            EXPECT_EQ(nullptr, obj);
        }
    }
}

TEST_F(EngineFactory, RefusesAnUnknownClassAndMissingArguments)
{
    void* obj = reinterpret_cast<void*>(1);
    // An unknown class gives the same code as an unsupported interface; kInvalidArgument is kept
    // for missing arguments.
    EXPECT_EQ(kNoInterface, factory_->createClassInstance(kUnknownClassId.data(), IComponent::iid.data(), &obj));
    EXPECT_EQ(nullptr, obj);
    // The marker is set again before each call, because the previous refusal has already cleared
    // it.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(kInvalidArgument, factory_->createClassInstance(nullptr, IComponent::iid.data(), &obj));
    EXPECT_EQ(nullptr, obj);
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(kInvalidArgument, factory_->createClassInstance(kInstrumentId.data(), nullptr, &obj));
    EXPECT_EQ(nullptr, obj);
    EXPECT_EQ(kInvalidArgument, factory_->createClassInstance(kInstrumentId.data(), IComponent::iid.data(), nullptr));
}

// ---------------------------------------------------------------------------

struct KindCase {
    // Lets one test body run for both processors; instrument selects the expectations that differ,
    // such as the missing audio input.
    const char* name;
    FUID cid;
    bool instrument;
};
// Copies the two IDs defined near the top. Objects of one source file are initialised in their
// order of definition, so this table has to stay below them.
const KindCase kKinds[] = {{"instrument", kInstrumentId, true}, {"effect", kFxId, false}};

TEST_F(EngineProcessor, ProcessorIsOneObjectBehindItsInterfaces)
{
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Owned<IComponent> component = create<IComponent>(kind.cid);
        ASSERT_TRUE(component);
        void* obj = nullptr;
        // The query adds a reference of its own, which processor then owns; component and
        // processor are two owners of a single object.
        ASSERT_EQ(kResultOk, component->findInterface(IAudioProcessor::iid.data(), &obj));
        Owned<IAudioProcessor> processor(static_cast<IAudioProcessor*>(obj));
        ASSERT_EQ(kResultOk, processor->findInterface(IComponent::iid.data(), &obj));
        EXPECT_EQ(static_cast<void*>(component.get()), obj);
        static_cast<IComponent*>(obj)->releaseReference();
        // The base interface has to be the same pointer whichever interface is asked, since hosts
        // compare it to decide whether two pointers mean one object.
        ASSERT_EQ(kResultOk, processor->findInterface(FUnknown::iid.data(), &obj));
        EXPECT_EQ(static_cast<void*>(component.get()), obj) << "FUnknown is the component's";
        static_cast<FUnknown*>(obj)->releaseReference();
        obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(kNoInterface, component->findInterface(IEditController::iid.data(), &obj));
        EXPECT_EQ(nullptr, obj);
        EXPECT_EQ(kInvalidArgument, component->findInterface(IComponent::iid.data(), nullptr));
        // Both owners show in one count, and the temporary references taken above have been
        // returned. An object with a count per interface would give 1 here.
        EXPECT_EQ(2u, countOf(component.get()));
        // The order shows the shared lifetime: the first release leaves 1 and the second one
        // deletes the object.
        EXPECT_EQ(1u, processor.release());
        EXPECT_EQ(0u, component.release());
    }
}

TEST_F(EngineProcessor, BusesMatchTheProcessorKind)
{
    // A row gives the bus count for each processor kind. The only difference is the first row, as
    // the instrument has no audio input; channels applies to whichever buses exist.
    struct Bus {
        int32 type;
        int32 dir;
        int32 instrumentCount;
        int32 effectCount;
        int32 channels;
    };
    const Bus buses[] = {
        {kAudio, kInput, 0, 1, 2},
        {kAudio, kOutput, 1, 1, 2},
        {kEvent, kInput, 1, 1, 16},
        {kEvent, kOutput, 1, 1, 16},
    };
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Owned<IComponent> component = create<IComponent>(kind.cid);
        ASSERT_TRUE(component);
        ASSERT_EQ(kResultOk, component->initialize(&host_));
        for (const Bus& bus : buses) {
            SCOPED_TRACE(testing::Message() << "type " << bus.type << " dir " << bus.dir);
            const int32 count = kind.instrument ? bus.instrumentCount : bus.effectCount;
            // Fatal, because the count drives the loop and the out-of-range indices below.
            ASSERT_EQ(count, component->getBusCount(bus.type, bus.dir));
            BusInfo info;
            for (int32 i = 0; i < count; ++i) {
                // Overwrites what the previous bus left in info, so values from an earlier query
                // cannot satisfy this one.
                std::memset(&info, 0x55, sizeof info);
                ASSERT_EQ(kResultOk, component->getBusInfo(bus.type, bus.dir, i, info));
                EXPECT_EQ(bus.type, info.mediaType);
                EXPECT_EQ(bus.dir, info.direction);
                EXPECT_EQ(bus.channels, info.channelCount);
                EXPECT_EQ(kMain, info.busType);
                EXPECT_EQ(static_cast<uint32>(BusInfo::kDefaultActive), info.flags);
                EXPECT_NE(0, info.name[0]);
                EXPECT_EQ(kResultOk, component->activateBus(bus.type, bus.dir, i, 1));
            }
            // Index count is the first one past the end. For the instrument's audio input that is
            // 0, so a kind without buses refuses even its first index.
            EXPECT_EQ(kInvalidArgument, component->getBusInfo(bus.type, bus.dir, count, info));
            EXPECT_EQ(kInvalidArgument, component->getBusInfo(bus.type, bus.dir, -1, info));
            EXPECT_EQ(kInvalidArgument, component->activateBus(bus.type, bus.dir, count, 1));
        }
        // A media type or direction outside the enums has no buses; it is answered with 0, not
        // with an error code.
        EXPECT_EQ(0, component->getBusCount(7, kInput));
        EXPECT_EQ(0, component->getBusCount(kAudio, 7));
        EXPECT_EQ(kResultOk, component->terminate());
        EXPECT_EQ(0u, component.release());
    }
}

TEST_F(EngineProcessor, EachProcessorNamesItsControllerWhichCanBeMade)
{
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Owned<IComponent> component = create<IComponent>(kind.cid);
        ASSERT_TRUE(component);
        ASSERT_EQ(kResultOk, component->initialize(&host_));
        TUID controllerId{};
        ASSERT_EQ(kResultOk, component->getControllerClassId(controllerId));
        EXPECT_EQ(kInvalidArgument, component->getControllerClassId(nullptr));

        PClassInfo info;
        // Ties the ID that the component reports to a class the factory really offers; a mismatch
        // would leave a host without a controller.
        ASSERT_TRUE(findClass(controllerId, info));
        EXPECT_EQ("Component Controller Class", text(info.category, sizeof info.category));
        EXPECT_EQ(std::string(kind.instrument ? "Halvo 2" : "Halvo 2 FX") + " Controller",
                  text(info.name, sizeof info.name));

        Owned<IEditController> controller = create<IEditController>(FUID::fromTUID(controllerId));
        ASSERT_TRUE(controller);
        EXPECT_EQ(kResultOk, controller->initialize(&host_));
        EXPECT_EQ(kResultFalse, controller->initialize(&host_)) << "already initialised";
        // A missing state stream is accepted, as there are no parameters to restore.
        EXPECT_EQ(kResultOk, controller->setComponentState(nullptr));
        EXPECT_EQ(0, controller->getParameterCount());
        ParameterInfo parameter;
        // With a parameter count of 0, index 0 is already out of range; the same holds for setting
        // parameter 0 below.
        EXPECT_EQ(kInvalidArgument, controller->getParameterInfo(0, parameter));
        EXPECT_EQ(kInvalidArgument, controller->setParamNormalized(0, 0.5));
        EXPECT_EQ(nullptr, controller->createView("editor"));
        EXPECT_EQ(kResultOk, controller->terminate());
        EXPECT_EQ(0u, controller.release());
        EXPECT_EQ(kResultOk, component->terminate());
        EXPECT_EQ(0u, component.release());
    }
}

TEST_F(EngineProcessor, AcceptsOnlyItsOwnBusArrangement)
{
    constexpr SpeakerArrangement st = SpeakerArr::kStereo;
    constexpr SpeakerArrangement mono = SpeakerArr::kMono;
    // Six speakers, bits 0 to 5. It contains the stereo pair, so an engine that only looked for
    // left and right would wrongly accept it.
    constexpr SpeakerArrangement s51 = st | SpeakerArr::kSpeakerC | SpeakerArr::kSpeakerLfe |
                                       SpeakerArr::kSpeakerLs | SpeakerArr::kSpeakerRs;
    struct Case {
        bool instrument;
        std::vector<SpeakerArrangement> ins;
        std::vector<SpeakerArrangement> outs;
        tresult expected;
    };
    // Refusals are kResultFalse because the request is well formed but not supported. Each kind
    // has one accepted row; the others change the layout or the number of buses.
    const Case cases[] = {
        {true, {}, {st}, kResultTrue},
        {true, {}, {mono}, kResultFalse},
        {true, {}, {s51}, kResultFalse},
        {true, {st}, {st}, kResultFalse},
        {true, {}, {st, st}, kResultFalse},
        {true, {}, {}, kResultFalse},
        {false, {st}, {st}, kResultTrue},
        {false, {}, {st}, kResultFalse},
        {false, {mono}, {st}, kResultFalse},
        {false, {st}, {mono}, kResultFalse},
        {false, {st, mono}, {st}, kResultFalse}, // a side chain
        {false, {st}, {st, st}, kResultFalse},   // an aux output
        {false, {s51}, {s51}, kResultFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.instrument ? "instrument" : "effect") << " " << c.ins.size() << " in "
                                        << c.outs.size() << " out");
        Owned<IAudioProcessor> processor = create<IAudioProcessor>(c.instrument ? kInstrumentId : kFxId);
        ASSERT_TRUE(processor);
        // The table is const while the call takes pointers to mutable arrays, so each case passes
        // copies.
        std::vector<SpeakerArrangement> ins = c.ins;
        std::vector<SpeakerArrangement> outs = c.outs;
        // Called on a processor that has not been initialised: the answer depends on the requested
        // layout alone.
        EXPECT_EQ(c.expected, processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()),
                                                            outs.data(), static_cast<int32>(outs.size())));
        EXPECT_EQ(0u, processor.release());
    }

    Owned<IAudioProcessor> processor = create<IAudioProcessor>(kFxId);
    SpeakerArrangement arrangement = 0;
    // No arrangement has been set on this object, so stereo has to be what it starts with.
    EXPECT_EQ(kResultOk, processor->getBusArrangement(kInput, 0, arrangement));
    EXPECT_EQ(st, arrangement);
    EXPECT_EQ(kResultOk, processor->getBusArrangement(kOutput, 0, arrangement));
    EXPECT_EQ(st, arrangement);
    EXPECT_EQ(kInvalidArgument, processor->getBusArrangement(kOutput, 1, arrangement));
    // A count of 1 without an array is an argument error, unlike the unsupported layouts above.
    EXPECT_EQ(kInvalidArgument, processor->setBusArrangements(nullptr, 1, nullptr, 1));
    EXPECT_EQ(0u, processor.release());
}

TEST_F(EngineProcessor, ProcessesThirtyTwoBitSamplesWithAFixedLatency)
{
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Owned<IAudioProcessor> processor = create<IAudioProcessor>(kind.cid);
        ASSERT_TRUE(processor);
        EXPECT_EQ(kResultTrue, processor->canProcessSampleSize(kSample32));
        EXPECT_EQ(kResultFalse, processor->canProcessSampleSize(kSample64));
        // The two kinds report different figures, so a latency handed on from the wrong processor
        // can be noticed. EffectGain still compares output sample i with input sample i; the 64 is
        // what the effect reports.
        EXPECT_EQ(kind.instrument ? 0u : 64u, processor->getLatencySamples());
        EXPECT_EQ(0u, processor->getTailSamples());
        EXPECT_EQ(0u, processor.release());
    }
}

// ---------------------------------------------------------------------------

// A processor taken through the host's set-up order, with stereo buffers
// and event lists for its blocks.
class ProcessorRig {
public:
    static constexpr double kRate = 48000.0;
    // Also the block limit given to setupProcessing, so runFor cuts longer stretches into pieces
    // of this size.
    static constexpr int32 kMaxBlock = 512;

    ProcessorRig(Owned<IComponent> component, bool instrument)
        : component_(std::move(component)), instrument_(instrument)
    {
        void* obj = nullptr;
        // If creation failed, component_ is empty and obj stays null. The processor is then empty
        // too, and start() reports it through its first ASSERT.
        if (component_) {
            EXPECT_EQ(kResultOk, component_->findInterface(IAudioProcessor::iid.data(), &obj));
        }
        processor_ = Owned<IAudioProcessor>(static_cast<IAudioProcessor*>(obj));
    }

    // initialize, layout and set-up while inactive, then active and processing.
    void start(FUnknown* context)
    {
        ASSERT_TRUE(processor_);
        ASSERT_EQ(kResultOk, component_->initialize(context));
        SpeakerArrangement stereo[] = {SpeakerArr::kStereo};
        SpeakerArrangement out[] = {SpeakerArr::kStereo};
        // The instrument passes an input count of 0, so the array given for the inputs describes
        // no bus in that case.
        ASSERT_EQ(kResultTrue, processor_->setBusArrangements(stereo, instrument_ ? 0 : 1, out, 1));
        ProcessSetup setup{kRealtime, kSample32, kMaxBlock, kRate};
        ASSERT_EQ(kResultOk, processor_->setupProcessing(setup));
        // Activation has to follow the set-up: FollowsTheHostsDriveOrder shows that an active
        // processor refuses both calls above.
        ASSERT_EQ(kResultOk, component_->setActive(1));
        ASSERT_EQ(kResultOk, processor_->setProcessing(1));
    }
    // Undoes start() in reverse order. The references stay, so finish() has to be called
    // afterwards to check them.
    void stop()
    {
        EXPECT_EQ(kResultOk, processor_->setProcessing(0));
        EXPECT_EQ(kResultOk, component_->setActive(0));
        EXPECT_EQ(kResultOk, component_->terminate());
    }
    // Both references back; true when that deleted the processor.
    bool finish() { return processor_.release() == 1 && component_.release() == 0; }

    // One block of n samples with the given input events; the effect gets
    // `input` (left as is, right negated). Outputs land in left/right.
    tresult run(int32 n, const std::vector<Event>& events = {})
    {
        prepare(n, events);
        return processor_->process(data);
    }
    // The block that run() sends, made ready but not sent.
    void prepare(int32 n, const std::vector<Event>& events = {})
    {
        // Rebuilds the whole block from scratch, so whatever a test changed in the previous one is
        // gone. Tests that need an unusual block call this, alter the fields and then send it
        // themselves. n must not be negative.
        inEvents.events = events;
        // The engine appends to this list, so events of the previous block would otherwise be
        // counted again.
        outEvents.events.clear();
        left.assign(static_cast<size_t>(n), 7.0f); // anything the processor leaves unwritten shows
        right.assign(static_cast<size_t>(n), 7.0f);
        // Grows the input with zeros when it is too short and never shortens it, so a test's
        // signal survives a smaller block.
        if (input.size() < static_cast<size_t>(n))
            input.resize(static_cast<size_t>(n), 0.0f);
        inLeft.assign(input.begin(), input.begin() + n);
        inRight.resize(static_cast<size_t>(n));
        // Negating the right channel makes the two differ, so swapped or duplicated channels show.
        for (int32 i = 0; i < n; ++i)
            inRight[static_cast<size_t>(i)] = -inLeft[static_cast<size_t>(i)];
        // The addresses are taken after the buffers have their final size, because resizing a
        // vector can move its storage.
        outChannels[0] = left.data();
        outChannels[1] = right.data();
        inChannels[0] = inLeft.data();
        inChannels[1] = inRight.data();
        outBus = AudioBusBuffers{};
        outBus.numChannels = 2;
        // A value that no stereo result can equal: the tests expect 0 to 3, so flags the processor
        // leaves unwritten show.
        outBus.silenceFlags = 0x55;
        outBus.channelBuffers32 = outChannels;
        inBus = AudioBusBuffers{};
        inBus.numChannels = 2;
        inBus.silenceFlags = inputSilence;
        inBus.channelBuffers32 = inChannels;
        data = ProcessData{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        // The instrument gets neither a bus nor a count, matching the layout agreed in start().
        data.numInputs = instrument_ ? 0 : 1;
        data.numOutputs = 1;
        data.inputs = instrument_ ? nullptr : &inBus;
        data.outputs = &outBus;
        data.inputEvents = &inEvents;
        data.outputEvents = &outEvents;
    }

    // Sends blocks until `total` samples have been made, gathering the left
    // and right outputs.
    void runFor(int32 total, std::vector<float>& l, std::vector<float>& r, std::vector<Event> events = {})
    {
        // Full blocks followed by the remainder: 4800 samples are nine blocks of 512 and one of
        // 192. The results are appended, so vectors that already hold samples keep them.
        for (int32 done = 0; done < total; done += kMaxBlock) {
            const int32 n = std::min(kMaxBlock, total - done);
            ASSERT_EQ(kResultOk, run(n, events));
            // The events belong to the first block; sent again, a note-on would restart the note
            // in each block.
            events.clear();
            l.insert(l.end(), left.begin(), left.end());
            r.insert(r.end(), right.begin(), right.end());
        }
    }

    IComponent* component() const { return component_.get(); }
    IAudioProcessor* processor() const { return processor_.get(); }

    std::vector<float> left, right, input, inLeft, inRight;
    // Stays set across blocks until the test changes it; bit 0 marks the left channel and bit 1
    // the right.
    uint64 inputSilence = 0;
    float* outChannels[2] = {};
    float* inChannels[2] = {};
    AudioBusBuffers outBus{}, inBus{};
    ProcessData data{};
    TestEventList inEvents, outEvents;

private:
    Owned<IComponent> component_;
    Owned<IAudioProcessor> processor_;
    bool instrument_;
};

// Takes the absolute value, so negative swings count too. A start at or beyond the end gives 0,
// which reads as silence.
float peakOf(const std::vector<float>& samples, size_t from = 0)
{
    float peak = 0;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

// Sums in double, because squares of tens of thousands of floats would lose precision in a float
// total.
double rmsOf(const std::vector<float>& samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// A periodic tone that crosses zero once upwards per cycle is counted once per cycle. Silence
// gives 0, since a sample below zero has to come first.
int risingZeroCrossings(const std::vector<float>& samples)
{
    int count = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++count;
    return count;
}

class InstrumentTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // create() would go on to use a null factory_.
        if (HasFatalFailure())
            return;
        rig_ = std::make_unique<ProcessorRig>(create<IComponent>(kInstrumentId), true);
        rig_->start(&host_);
    }
    void TearDown() override
    {
        // Empty when SetUp stopped early. The processor has to go before the base TearDown, which
        // checks the host's and the factory's counts and then unloads the code the processor runs
        // in.
        if (rig_) {
            rig_->stop();
            EXPECT_TRUE(rig_->finish()) << "references of the processor left over";
            rig_.reset();
        }
        EngineTest::TearDown();
    }
    std::unique_ptr<ProcessorRig> rig_;
};
using InstrumentSound = InstrumentTest;

TEST_F(InstrumentSound, IsSilentWithoutNotes)
{
    ASSERT_EQ(kResultOk, rig_->run(512));
    EXPECT_EQ(0.0f, peakOf(rig_->left));
    EXPECT_EQ(0.0f, peakOf(rig_->right));
    // One bit per channel: 1 for left and 2 for right, so 3 says that both are silent.
    EXPECT_EQ(3u, rig_->outBus.silenceFlags);
}

TEST_F(InstrumentSound, SoundsANoteOnBothChannelsAtItsPitch)
{
    struct Case {
        int16 pitch;
        int cycles; // per second
    };
    // Three octaves of A. With note 69 at 440 Hz, twelve notes down halve the frequency to 220 and
    // twelve up double it to 880.
    for (const Case c : {Case{57, 220}, Case{69, 440}, Case{81, 880}}) {
        SCOPED_TRACE(c.pitch);
        std::vector<float> l, r;
        // 48000 samples are one second at the rig's rate, so the number of crossings is directly
        // the frequency in hertz.
        rig_->runFor(48000, l, r, {noteOn(0, c.pitch, 1.0f)});
        EXPECT_EQ(l, r) << "both channels carry the same tone";
        EXPECT_GT(rmsOf(l), 0.1);
        EXPECT_LE(peakOf(l), 1.0f);
        // The tolerance of 2 covers the partial cycles at the start and end of the second.
        EXPECT_NEAR(c.cycles, risingZeroCrossings(l), 2);
        EXPECT_EQ(0u, rig_->outBus.silenceFlags);
        // Lets the note fade for 4800 samples, 100 ms, so that the next pitch is measured on its
        // own.
        rig_->runFor(4800, l, r, {noteOff(0, c.pitch)});
    }
}

TEST_F(InstrumentSound, StartsANoteAtItsSampleOffset)
{
    ASSERT_EQ(kResultOk, rig_->run(512, {noteOn(100, 69, 1.0f)}));
    // Covers samples 0 to 100. The note's own first sample is included and has to be 0 as well, so
    // the tone starts from zero without a jump.
    std::vector<float> before(rig_->left.begin(), rig_->left.begin() + 101);
    EXPECT_EQ(0.0f, peakOf(before)) << "nothing before the note";
    EXPECT_GT(peakOf(rig_->left, 101), 0.0f);
    EXPECT_EQ(0u, rig_->outBus.silenceFlags);
}

TEST_F(InstrumentSound, ScalesTheLevelWithVelocity)
{
    std::vector<float> loud, soft, r;
    rig_->runFor(4800, loud, r, {noteOn(0, 69, 1.0f)});
    // Releases the loud note and lets it die away before the soft one starts. The output is of no
    // interest, so both channels go into r.
    rig_->runFor(4800, r, r, {noteOff(0, 69)});
    rig_->runFor(4800, soft, r, {noteOn(0, 69, 0.25f)});
    // Both stretches have the same length and pitch, so whatever the note's start does to the
    // level cancels out in the ratio.
    EXPECT_NEAR(0.25, rmsOf(soft) / rmsOf(loud), 0.01);
}

TEST_F(InstrumentSound, StopsOnNoteOffAfterAShortRelease)
{
    struct Case {
        const char* name;
        Event on;
        Event off;
    };
    // Three ways to end a note. The second row sends pitch 0 with ID 7, so only the ID can match;
    // the third uses a note-on with velocity 0, as in MIDI.
    const Case cases[] = {
        {"note off by pitch", noteOn(0, 60, 0.8f), noteOff(0, 60)},
        {"note off by note ID", noteOn(0, 60, 0.8f, 7), noteOff(0, 0, 7)},
        {"note on with velocity 0", noteOn(0, 60, 0.8f), noteOn(0, 60, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> l, r;
        rig_->runFor(1024, l, r, {c.on});
        ASSERT_GT(peakOf(l), 0.1f);
        // The release lasts about 5 ms (240 samples); the next block is silent.
        ASSERT_EQ(kResultOk, rig_->run(512, {c.off}));
        // Starts 16 samples after the 240 of the release, which leaves a little room for rounding.
        std::vector<float> tail(rig_->left.begin() + 256, rig_->left.end());
        EXPECT_EQ(0.0f, peakOf(tail));
        ASSERT_EQ(kResultOk, rig_->run(512));
        EXPECT_EQ(0.0f, peakOf(rig_->left));
        EXPECT_EQ(0.0f, peakOf(rig_->right));
        // The flags describe whole blocks, so they are checked on the block after the release. The
        // silence also lets the next row start on the same processor.
        EXPECT_EQ(3u, rig_->outBus.silenceFlags);
    }
}

TEST_F(InstrumentSound, KeepsSoundingWhenAnotherNoteIsReleased)
{
    std::vector<float> l, r;
    rig_->runFor(1024, l, r, {noteOn(0, 60, 0.8f, 1)});
    // Neither event fits the held note: the first has another pitch, the second the right pitch
    // but another ID. A note ID that is given therefore counts for more than the pitch.
    ASSERT_EQ(kResultOk, rig_->run(512, {noteOff(0, 62), noteOff(0, 60, 2)}));
    // A further block is needed, because a note released by mistake would still sound during the
    // start of the previous one. After 512 samples its release would be over.
    ASSERT_EQ(kResultOk, rig_->run(512));
    EXPECT_GT(peakOf(rig_->left), 0.1f);
}

TEST_F(InstrumentSound, TreatsMissingEventListsAsNoEvents)
{
    ASSERT_EQ(kResultOk, rig_->run(512, {noteOn(0, 69, 1.0f)}));
    // The block was sent once already; only the event lists are taken away and the same buffers
    // are used again.
    rig_->data.inputEvents = nullptr;
    rig_->data.outputEvents = nullptr;
    ASSERT_EQ(kResultOk, rig_->processor()->process(rig_->data));
    EXPECT_GT(peakOf(rig_->left), 0.1f) << "the held note goes on";
}

TEST_F(InstrumentSound, FlushesWithZeroSamples)
{
    rig_->prepare(0, {noteOn(0, 69, 1.0f)});
    // A host can send a block without samples just to deliver events, and then there are no output
    // buses either. With samples to write, the same block is refused.
    rig_->data.outputs = nullptr;
    rig_->data.numOutputs = 0;
    EXPECT_EQ(kResultOk, rig_->processor()->process(rig_->data));
    // No events are passed here, so any sound has to come from the note in the flush.
    ASSERT_EQ(kResultOk, rig_->run(512));
    EXPECT_GT(peakOf(rig_->left), 0.1f) << "a note given in a flush is played";
}

// ---------------------------------------------------------------------------

class EffectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (HasFatalFailure())
            return;
        rig_ = std::make_unique<ProcessorRig>(create<IComponent>(kFxId), false);
        rig_->start(&host_);
        // A sine at 0.9 plus a small ramp, which reaches about 0.00005 at the last sample. The
        // ramp keeps the periods from being exact repeats, so output taken from the wrong position
        // shows.
        for (int i = 0; i < 512; ++i)
            rig_->input.push_back(std::sin(0.05f * float(i)) * 0.9f + 1e-7f * float(i));
    }
    void TearDown() override
    {
        if (rig_) {
            rig_->stop();
            EXPECT_TRUE(rig_->finish()) << "references of the processor left over";
            rig_.reset();
        }
        EngineTest::TearDown();
    }
    std::unique_ptr<ProcessorRig> rig_;
};
using EffectGain = EffectTest;

TEST_F(EffectGain, HalvesBothChannelsExactly)
{
    ASSERT_EQ(kResultOk, rig_->run(512));
    for (size_t i = 0; i < 512; ++i) {
        // Compared without a tolerance: halving a float of this size changes only its exponent and
        // is exact.
        ASSERT_EQ(0.5f * rig_->inLeft[i], rig_->left[i]) << i;
        ASSERT_EQ(0.5f * rig_->inRight[i], rig_->right[i]) << i;
    }
    EXPECT_EQ(0u, rig_->outBus.silenceFlags);
}

TEST_F(EffectGain, HalvesInPlace)
{
    rig_->prepare(512);
    // Copies of the input, since the processor overwrites the originals in this test.
    std::vector<float> l = rig_->inLeft, r = rig_->inRight;
    // Points the output bus at the input's channels, so source and destination are the same
    // memory. A processor that cleared its output first would lose the signal.
    rig_->outBus.channelBuffers32 = rig_->inChannels;
    ASSERT_EQ(kResultOk, rig_->processor()->process(rig_->data));
    for (size_t i = 0; i < 512; ++i) {
        ASSERT_EQ(0.5f * l[i], rig_->inLeft[i]) << i;
        ASSERT_EQ(0.5f * r[i], rig_->inRight[i]) << i;
    }
}

TEST_F(EffectGain, KeepsSilentInputChannelsSilent)
{
    struct Case {
        uint64 in;
        bool leftSilent, rightSilent;
    };
    // The input buffers still hold the signal while their flags call them silent. A zero output
    // thus shows that the flags are followed, not the samples.
    for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SCOPED_TRACE(c.in);
        rig_->inputSilence = c.in;
        ASSERT_EQ(kResultOk, rig_->run(256));
        EXPECT_EQ(c.in, rig_->outBus.silenceFlags);
        // A channel that is not flagged is still halved, and exactly so; the peaks can be compared
        // without a tolerance.
        EXPECT_EQ(c.leftSilent ? 0.0f : 0.5f * peakOf(rig_->inLeft), peakOf(rig_->left));
        EXPECT_EQ(c.rightSilent ? 0.0f : 0.5f * peakOf(rig_->inRight), peakOf(rig_->right));
    }
}

// ---------------------------------------------------------------------------

TEST_F(EngineEvents, PassesEveryInputEventToItsEventOutput)
{
    // Static, so the address stored in the data event stays valid for as long as the copies made
    // of it.
    static const uint8 sysex[] = {0xF0, 0x7E, 0x7F, 0xF7};
    Event pressure{};
    pressure.sampleOffset = 30;
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure = PolyPressureEvent{3, 64, 0.5f, 9};
    Event data{};
    data.sampleOffset = 40;
    data.type = Event::kDataEvent;
    data.data = DataEvent{sizeof sysex, 0, sysex};
    // Sets the fields that noteOn() leaves at zero, so one that got lost on the way through would
    // be noticed.
    Event live = noteOn(10, 64, 0.7f, 3);
    live.flags = Event::kIsLive;
    live.ppqPosition = 1.5;
    live.noteOn.channel = 15;
    live.noteOn.tuning = 12.5f;
    // The last event lies at sample 600, beyond the end of both block sizes. It still has to come
    // out with its offset unchanged.
    const std::vector<Event> events = {live, noteOff(20, 64, 3), pressure, data, noteOn(600, 70, 1.0f)};

    for (const KindCase& kind : kKinds) {
        // The second pass sends 0 samples: events have to go through a flush as well.
        for (int32 samples : {512, 0}) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << samples << " samples");
            ProcessorRig rig(create<IComponent>(kind.cid), kind.instrument);
            rig.start(&host_);
            rig.input.assign(512, 0.25f);
            ASSERT_EQ(kResultOk, rig.run(samples, events));
            // Fatal, because the loop below indexes the output list by the input's size.
            ASSERT_EQ(events.size(), rig.outEvents.events.size());
            for (size_t i = 0; i < events.size(); ++i) {
                SCOPED_TRACE(i);
                const Event& in = events[i];
                const Event& out = rig.outEvents.events[i];
                EXPECT_EQ(in.busIndex, out.busIndex);
                EXPECT_EQ(in.sampleOffset, out.sampleOffset);
                EXPECT_EQ(in.ppqPosition, out.ppqPosition);
                EXPECT_EQ(in.flags, out.flags);
                ASSERT_EQ(in.type, out.type);
                // The event kinds share storage, so only the bytes of the kind in use are
                // compared. For the data event this covers the pointer and size, not the bytes
                // behind the pointer.
                const size_t size = in.type == Event::kNoteOnEvent    ? sizeof(NoteOnEvent)
                                    : in.type == Event::kNoteOffEvent ? sizeof(NoteOffEvent)
                                    : in.type == Event::kDataEvent    ? sizeof(DataEvent)
                                                                      : sizeof(PolyPressureEvent);
                EXPECT_EQ(0, std::memcmp(&in.noteOn, &out.noteOn, size));
            }
            rig.stop();
            EXPECT_TRUE(rig.finish());
        }
    }
}

TEST_F(EngineProcessor, RefusesBlocksWithoutUsableBuffers)
{
    struct Case {
        const char* name;
        // False for the rows that damage the audio input, which the instrument does not have; for
        // it those blocks would be valid.
        bool instrumentToo;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*spoil)(ProcessorRig&);
    };
    const Case cases[] = {
        {"no output buses", true, [](ProcessorRig& r) { r.data.outputs = nullptr; }},
        {"output count 0", true, [](ProcessorRig& r) { r.data.numOutputs = 0; }},
        {"no channel list", true, [](ProcessorRig& r) { r.outBus.channelBuffers32 = nullptr; }},
        {"one channel missing", true, [](ProcessorRig& r) { r.outChannels[1] = nullptr; }},
        {"negative channel count", true, [](ProcessorRig& r) { r.outBus.numChannels = -1; }},
        {"negative sample count", true, [](ProcessorRig& r) { r.data.numSamples = -1; }},
        {"64-bit samples", true, [](ProcessorRig& r) { r.data.symbolicSampleSize = kSample64; }},
        {"no input buses", false, [](ProcessorRig& r) { r.data.inputs = nullptr; }},
        {"input count 0", false, [](ProcessorRig& r) { r.data.numInputs = 0; }},
        {"no input channel", false, [](ProcessorRig& r) { r.inChannels[0] = nullptr; }},
    };
    for (const KindCase& kind : kKinds) {
        ProcessorRig rig(create<IComponent>(kind.cid), kind.instrument);
        rig.start(&host_);
        for (const Case& c : cases) {
            if (kind.instrument && !c.instrumentToo)
                continue;
            SCOPED_TRACE(testing::Message() << kind.name << ", " << c.name);
            rig.prepare(64, {noteOn(0, 60, 1.0f)});
            // Has to come after prepare(), which resets all the fields that the rows damage. For
            // the same reason one row's damage does not reach the next.
            c.spoil(rig);
            // The rig has been started and is processing, so the refusal is due to the block and
            // not to the processor's state.
            EXPECT_EQ(kInvalidArgument, rig.processor()->process(rig.data));
        }
        rig.stop();
        EXPECT_TRUE(rig.finish());
    }
}

TEST_F(EngineProcessor, FollowsTheHostsDriveOrder)
{
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ProcessorRig rig(create<IComponent>(kind.cid), kind.instrument);
        // Borrowed pointers; the rig keeps the references. This test takes each step itself
        // instead of calling start(), so that it can try the wrong order in between.
        IComponent* component = rig.component();
        IAudioProcessor* processor = rig.processor();
        SpeakerArrangement ins[] = {SpeakerArr::kStereo};
        SpeakerArrangement outs[] = {SpeakerArr::kStereo};
        const int32 numIns = kind.instrument ? 0 : 1;
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};

        EXPECT_EQ(kNotInitialized, component->setActive(1)) << "before initialize";
        ASSERT_EQ(kResultOk, component->initialize(&host_));
        EXPECT_EQ(kResultFalse, component->initialize(&host_)) << "twice";
        ProcessSetup wide{kRealtime, kSample64, 512, 48000.0};
        // An unsupported sample size is answered with kResultFalse, while a sample rate of 0
        // further down is an invalid argument.
        EXPECT_EQ(kResultFalse, processor->setupProcessing(wide));
        ProcessSetup noRate{kRealtime, kSample32, 512, 0.0};
        EXPECT_EQ(kInvalidArgument, processor->setupProcessing(noRate));
        EXPECT_EQ(kResultFalse, processor->setProcessing(1)) << "inactive";
        // The refused set-ups above must not prevent a valid one. Layout and set-up come in the
        // opposite order from start(), and both orders have to work.
        ASSERT_EQ(kResultOk, processor->setupProcessing(setup));
        ASSERT_EQ(kResultTrue, processor->setBusArrangements(ins, numIns, outs, 1));
        ASSERT_EQ(kResultOk, component->setActive(1));
        EXPECT_EQ(kResultFalse, processor->setBusArrangements(ins, numIns, outs, 1)) << "active";
        EXPECT_EQ(kResultFalse, processor->setupProcessing(setup)) << "active";
        // Being active is not enough; blocks are accepted only between the two setProcessing
        // calls. Which error comes back is left open.
        EXPECT_NE(kResultOk, rig.run(64)) << "process before setProcessing(true)";
        ASSERT_EQ(kResultOk, processor->setProcessing(1));
        EXPECT_EQ(kResultOk, rig.run(64));
        EXPECT_EQ(kResultOk, processor->setProcessing(0));
        EXPECT_NE(kResultOk, rig.run(64)) << "process after setProcessing(false)";
        EXPECT_EQ(kResultOk, component->setActive(0));
        // Deactivation lifts the lock on the set-up, so a host can change the rate or block size
        // without creating a new processor.
        EXPECT_EQ(kResultOk, processor->setupProcessing(setup)) << "inactive again";
        EXPECT_EQ(kResultOk, component->terminate());
        // stop() is left out because its steps have been taken one by one above; only the
        // references remain to be returned.
        EXPECT_TRUE(rig.finish());
    }
}

} // namespace
