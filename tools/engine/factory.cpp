// The stand-in sound engine's module face: its plug-in factory with the four
// classes (instrument and effect processors with their controllers) and the
// exports GetPluginFactory, InitDll and ExitDll. Nothing is written to files
// or the environment (only a test build of these sources keeps a journal,
// see test_journal.h).
#include <atomic>
#include <cstring>

#include "platform/abi.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tools/engine/engine_ids.h"
#include "tools/engine/objects.h"
#include "tools/engine/test_journal.h"

namespace engine {

using namespace Steinberg;

namespace {

struct ClassEntry {
    FUID cid;
    const char8* category;
    const char8* name;
    FUnknown* (*create)();
};

FUnknown* newInstrument() { return createProcessor(ProcessorKind::instrument); }
FUnknown* newEffect() { return createProcessor(ProcessorKind::effect); }
FUnknown* newController() { return createController(); }

constexpr ClassEntry kClasses[] = {
    {kInstrumentProcessorId, kVstAudioEffectClass, "Halvo 2", newInstrument},
    {kInstrumentControllerId, kVstComponentControllerClass, "Halvo 2 Controller", newController},
    {kFxProcessorId, kVstAudioEffectClass, "Halvo 2 FX", newEffect},
    {kFxControllerId, kVstComponentControllerClass, "Halvo 2 FX Controller", newController},
};
constexpr int32 kClassCount = static_cast<int32>(sizeof kClasses / sizeof kClasses[0]);

template <std::size_t N>
void copyText(char8 (&out)[N], const char8* text)
{
    std::strncpy(out, text, N - 1);
    out[N - 1] = 0;
}

} // namespace

// One static factory for the life of the loaded module. Its count starts at
// one, its own reference; every reference handed out is counted on top, and
// the object is never deleted. Any thread; every method is noexcept.
class Factory final : public IPluginClassFactory {
public:
    constexpr Factory() = default;

    // Answers FUnknown and IPluginClassFactory, with one reference added.
    tresult PLUGIN_API findInterface(const TUID queried, void** obj) noexcept override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        if (queried == nullptr)
            return kInvalidArgument;
        if (!FUnknown::iid.equals(queried) && !IPluginClassFactory::iid.equals(queried))
            return kNoInterface;
        addReference();
        *obj = this;
        return kResultOk;
    }
    uint32 PLUGIN_API addReference() noexcept override { return ++references_; }
    // The references held, for the test journal.
    uint32 references() const noexcept { return references_.load(); }
    // Never below zero, whatever a host does; the object outlives every count.
    uint32 PLUGIN_API releaseReference() noexcept override
    {
        uint32 count = references_.load();
        while (count > 0 && !references_.compare_exchange_weak(count, count - 1)) {
        }
        const uint32 left = count > 0 ? count - 1 : 0;
        journal::factoryCount(left);
        return left;
    }

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) noexcept override
    {
        if (info == nullptr)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        copyText(info->vendor, "Tolm");
        info->flags = PFactoryInfo::kNoFlags;
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() noexcept override { return kClassCount; }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) noexcept override
    {
        if (info == nullptr || index < 0 || index >= kClassCount)
            return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        const ClassEntry& entry = kClasses[index];
        entry.cid.toTUID(info->cid);
        info->cardinality = PClassInfo::kManyInstances;
        copyText(info->category, entry.category);
        copyText(info->name, entry.name);
        return kResultOk;
    }
    // A new object of class cid, returned as interface queried with one
    // reference for the caller. Unknown class or interface: kNoInterface;
    // missing argument: kInvalidArgument; *obj is null on every failure.
    tresult PLUGIN_API createClassInstance(FIDString cid, FIDString queried, void** obj) noexcept override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        if (cid == nullptr || queried == nullptr)
            return kInvalidArgument;
        for (const ClassEntry& entry : kClasses) {
            if (!entry.cid.equals(cid))
                continue;
            FUnknown* object = entry.create();
            if (object == nullptr)
                return kOutOfMemory;
            const tresult result = object->findInterface(queried, obj);
            object->releaseReference(); // the creation reference; *obj holds its own
            return result;
        }
        return kNoInterface;
    }

private:
    std::atomic<uint32> references_{1};
};

constinit Factory gFactory;

// Module initialisations still open; ExitDll without a matching InitDll fails.
constinit std::atomic<int> gInitCount{0};

} // namespace engine

// Returns the engine's factory with one reference added for the caller, who
// gives it back with releaseReference(). Never null. Any thread, any time
// while the module is loaded; InitDll is not required first.
HALVO_EXPORT Steinberg::IPluginClassFactory* PLUGIN_API GetPluginFactory() noexcept
{
    engine::gFactory.addReference();
    return &engine::gFactory;
}

// Counts a module initialisation; always succeeds (the engine has nothing to
// set up). Any thread.
HALVO_EXPORT bool PLUGIN_API InitDll() noexcept
{
    engine::journal::step("InitDll");
    ++engine::gInitCount;
    return true;
}

// Ends one initialisation made by InitDll; false when none is open. Any thread.
HALVO_EXPORT bool PLUGIN_API ExitDll() noexcept
{
    engine::journal::exitDll(engine::gFactory.references());
    int count = engine::gInitCount.load();
    while (count > 0 && !engine::gInitCount.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0;
}
