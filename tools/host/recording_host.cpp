// The recording host's objects. The host owns every object it hands out for
// its own life; reference counts are kept only to see whether the library
// gives back what it took.
#include "tools/host/recording_host.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

// The reference count of an object the host owns: it starts at the host's
// own reference, and Release never destroys.
template <class Interface>
class Counted : public Interface {
public:
    // Returns the count after the addition, like Release after the subtraction. The counter is
    // atomic, so a library may take and drop references from several threads.
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++refs_); }
    // A count of zero triggers nothing here: the object stays usable until its RecordingHost goes.
    // One Release too many from the initial count of 1 and the matching one gives refs_ = -1,
    // returned as 4294967295.
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--refs_); }
    // Leaves out the host's own reference. Two successful queries and one Release give 1 + 2 - 1 =
    // 2, so one is held. The result is negative when the library released more than it took.
    int held() const { return refs_.load() - 1; }

protected:
    // Protected and not virtual: code outside cannot delete an object through a Counted pointer.
    // The derived objects live as members of Objects and end with it.
    ~Counted() = default;
    // Sets *out to self with a reference added, for any of the given IDs.
    AAX_Result answer(const AAX_IID& iid, void** out, std::initializer_list<AAX_IID> ids)
    {
        // Checked first because both outcomes below write through out.
        if (out == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        for (const AAX_IID& id : ids)
            if (iid == id) {
                // The added reference belongs to the caller, who must Release it, or it shows up
                // in held(). An ID that is not listed adds none and leaves *out null, so no stale
                // pointer remains with the caller.
                AddRef();
                *out = this;
                return AAX_SUCCESS;
            }
        *out = nullptr;
        return AAX_ERROR_NO_INTERFACE;
    }

private:
    // Starts at 1 for the host's own reference, which held() subtracts again.
    std::atomic<int> refs_{1};
};

// Tells whether this call is one the plan wants to fail, and counts it either way. With plan {1}
// and a counter at 0, the first call tests 0 and passes, the second tests 1 and fails, the third
// tests 2 and passes. Call it exactly once per host call, or later numbers shift.
bool takeFailure(const std::set<int>& plan, int& counter) { return plan.count(counter++) != 0; }

} // namespace

// Not reference counted: State owns the maps, and the records refer to them by pointer until a
// snapshot copies their properties.
class PropertyMap final : public AAX_IHostPropertyMap {
public:
    AAX_Result AddProperty(AAX_CPropertyID id, AAX_CPropertyValue value) override
    {
        // Appends without looking for an earlier entry, so an ID added twice is recorded twice, in
        // call order.
        properties.push_back({id, value});
        return AAX_SUCCESS;
    }
    std::vector<PropertyRecord> properties;
};

// Declared ahead because State owns both kinds of descriptor while the descriptors themselves work
// on State.
class ComponentDescriptor;
class EffectDescriptor;

// The single store behind one RecordingHost: its objects and descriptors keep a reference to it.
// It holds the plan, how far each kind of call has got, the objects handed out and what was
// declared outside a descriptor.
struct RecordingHost::State {
    explicit State(FailurePlan p) : plan(std::move(p)) {}
    FailurePlan plan;
    // Each counter pairs with one set in the plan and runs across all descriptors. If one
    // component has made one AddAudioIn call, the first such call on the next component is number
    // 1, not 0.
    int newDescriptorCalls = 0, addEffectCalls = 0, newComponentCalls = 0, componentMapCalls = 0, effectMapCalls = 0;
    int addComponentCalls = 0, addProcPtrCalls = 0;
    int privateDataCalls = 0, bufferLengthCalls = 0, audioInCalls = 0, audioOutCalls = 0, sideChainCalls = 0,
        midiNodeCalls = 0, auxOutputCalls = 0, metersCalls = 0, processProcCalls = 0;
    // Counts only descriptors really handed out, unlike newDescriptorCalls. With plan {0} and two
    // NewDescriptor calls, newDescriptorCalls ends at 2 and this at 1.
    int descriptorsMade = 0;

    // Objects are held through unique_ptr so that their addresses stay the same when a vector
    // grows: the library and the other lists keep raw pointers to them. Nothing is removed before
    // State is destroyed.
    std::vector<std::unique_ptr<EffectDescriptor>> descriptors;
    std::vector<std::unique_ptr<ComponentDescriptor>> components;
    std::vector<std::unique_ptr<PropertyMap>> maps;
    // Effect IDs with their descriptors in AddEffect order. The pointers refer into descriptors;
    // one that was made but never added is absent here and so from the recorded effects.
    std::vector<std::pair<std::string, EffectDescriptor*>> added;

    // Empty until the library sets it, which keeps "never called" apart from an empty name.
    std::optional<std::string> manufacturer;
    std::vector<std::string> packageNames;
    std::optional<std::uint32_t> packageVersion;
    std::vector<AssertRecord> asserts;
    std::vector<TraceRecord> traces;

    PropertyMap* newMap()
    {
        maps.push_back(std::make_unique<PropertyMap>());
        return maps.back().get();
    }
    // A map the host made, or null.
    PropertyMap* findMap(AAX_IHostPropertyMap* map) const
    {
        // Compares addresses only, so a foreign pointer from the library is never dereferenced. A
        // null argument matches nothing and gives null. A match also yields the concrete type,
        // whose properties the interface pointer does not expose.
        for (const auto& m : maps)
            if (m.get() == map)
                return m.get();
        return nullptr;
    }
};

// Collects one component's context fields and audio callbacks. In each call with a failure set,
// the planned failure is tested before the arguments, so a call with bad arguments still uses up
// its number. Strings and arrays are copied, so the library may free its own afterwards.
class ComponentDescriptor final : public AAX_IHostComponentDescriptor {
public:
    ComponentDescriptor(RecordingHost::State& state, EffectDescriptor* owner) : state_(state), owner_(owner) {}

    AAX_Result AddPrivateData(AAX_CFieldIndex field, std::int32_t size, std::int32_t options) override
    {
        if (takeFailure(state_.plan.addPrivateData, state_.privateDataCalls))
            return state_.plan.failureCode;
        FieldRecord f = make(FieldRecord::Kind::PrivateData, field);
        f.size = size;
        f.options = options;
        return add(std::move(f));
    }
    AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override
    {
        if (takeFailure(state_.plan.addAudioBufferLength, state_.bufferLengthCalls))
            return state_.plan.failureCode;
        return add(make(FieldRecord::Kind::AudioBufferLength, field));
    }
    AAX_Result AddAudioIn(AAX_CFieldIndex field) override
    {
        if (takeFailure(state_.plan.addAudioIn, state_.audioInCalls))
            return state_.plan.failureCode;
        return add(make(FieldRecord::Kind::AudioIn, field));
    }
    AAX_Result AddAudioOut(AAX_CFieldIndex field) override
    {
        if (takeFailure(state_.plan.addAudioOut, state_.audioOutCalls))
            return state_.plan.failureCode;
        return add(make(FieldRecord::Kind::AudioOut, field));
    }
    AAX_Result AddSideChainIn(AAX_CFieldIndex field) override
    {
        if (takeFailure(state_.plan.addSideChainIn, state_.sideChainCalls))
            return state_.plan.failureCode;
        return add(make(FieldRecord::Kind::SideChainIn, field));
    }
    AAX_Result AddMIDINode(AAX_CFieldIndex field, std::int32_t nodeType, const char* name, std::uint32_t channelMask) override
    {
        if (takeFailure(state_.plan.addMIDINode, state_.midiNodeCalls))
            return state_.plan.failureCode;
        // Must come before the assignment to f.name, since building a std::string from null is
        // undefined.
        if (name == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        FieldRecord f = make(FieldRecord::Kind::MidiNode, field);
        f.nodeType = nodeType;
        f.name = name;
        f.channelMask = channelMask;
        return add(std::move(f));
    }
    AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, std::int32_t stemFormat, const char* name) override
    {
        if (takeFailure(state_.plan.addAuxOutputStem, state_.auxOutputCalls))
            return state_.plan.failureCode;
        if (name == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        FieldRecord f = make(FieldRecord::Kind::AuxOutputStem, field);
        f.stemFormat = stemFormat;
        f.name = name;
        return add(std::move(f));
    }
    AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIds, std::uint32_t meterCount) override
    {
        if (takeFailure(state_.plan.addMeters, state_.metersCalls))
            return state_.plan.failureCode;
        // Null is accepted with a count of 0, which records a field with no meters. Null with a
        // count above 0 is refused, as the copy below would read from it.
        if (meterIds == nullptr && meterCount != 0)
            return AAX_ERROR_NULL_OBJECT;
        FieldRecord f = make(FieldRecord::Kind::Meters, field);
        if (meterCount != 0)
            f.meterIds.assign(meterIds, meterIds + meterCount);
        return add(std::move(f));
    }
    AAX_IHostPropertyMap* NewPropertyMap() override
    {
        if (takeFailure(state_.plan.componentPropertyMap, state_.componentMapCalls))
            return nullptr;
        return state_.newMap();
    }
    AAX_Result AddProcessProc(AAX_CProcessProc proc, AAX_IHostPropertyMap* properties) override
    {
        if (takeFailure(state_.plan.addProcessProc, state_.processProcCalls))
            return state_.plan.failureCode;
        if (proc == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // Null means the callback has no properties and is allowed. Any other pointer must be a
        // map this host made, because snapshot later looks up its contents.
        if (properties != nullptr && state_.findMap(properties) == nullptr)
            return AAX_ERROR_INVALID_ARGUMENT;
        // Stores the map's address, not its contents. Properties the library adds to the map after
        // this call still appear, as long as they come before the snapshot.
        procs_.emplace_back(proc, properties);
        return AAX_SUCCESS;
    }

    // Lets AddComponent refuse a component that another effect descriptor made.
    EffectDescriptor* owner() const { return owner_; }
    // Copies everything into plain data, following the map pointers as they stand now. Later calls
    // from the library do not change a record already taken.
    ComponentRecord snapshot() const
    {
        ComponentRecord r;
        r.fields = fields_;
        for (const auto& [proc, map] : procs_) {
            ProcessProcRecord p;
            p.proc = proc;
            // Keeps apart a callback without a map and one whose map is empty: both have an empty
            // properties list, but only the second sets this flag.
            p.hasProperties = map != nullptr;
            if (PropertyMap* m = state_.findMap(map))
                p.properties = m->properties;
            r.processProcs.push_back(std::move(p));
        }
        return r;
    }

private:
    // Fills in what every kind shares; members belonging to other kinds keep their defaults from
    // FieldRecord.
    static FieldRecord make(FieldRecord::Kind kind, AAX_CFieldIndex field)
    {
        FieldRecord f;
        f.kind = kind;
        f.field = field;
        return f;
    }
    AAX_Result add(FieldRecord f)
    {
        // Fields stay in call order, and a repeated field index is kept as another entry instead
        // of being rejected.
        fields_.push_back(std::move(f));
        return AAX_SUCCESS;
    }

    RecordingHost::State& state_;
    EffectDescriptor* owner_;
    std::vector<FieldRecord> fields_;
    std::vector<std::pair<AAX_CProcessProc, AAX_IHostPropertyMap*>> procs_;
};

// Gathers what the library declares about one effect. It does not know its effect ID: that arrives
// with AddEffect and is passed to snapshot.
class EffectDescriptor final : public AAX_IHostEffectDescriptor {
public:
    explicit EffectDescriptor(RecordingHost::State& state) : state_(state) {}

    AAX_IHostComponentDescriptor* NewComponentDescriptor() override
    {
        if (takeFailure(state_.plan.newComponentDescriptor, state_.newComponentCalls))
            return nullptr;
        // State owns the component from here on, whether or not it is later added. One that is
        // never passed to AddComponent is kept alive but does not reach the record.
        state_.components.push_back(std::make_unique<ComponentDescriptor>(state_, this));
        return state_.components.back().get();
    }
    AAX_Result AddComponent(AAX_IHostComponentDescriptor* component) override
    {
        if (takeFailure(state_.plan.addComponent, state_.addComponentCalls))
            return state_.plan.failureCode;
        if (component == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // The address is matched first, so owner() is asked only of the host's own objects. A
        // component passed twice is listed twice.
        for (const auto& c : state_.components)
            if (c.get() == component && c->owner() == this) {
                components_.push_back(c.get());
                return AAX_SUCCESS;
            }
        return AAX_ERROR_INVALID_ARGUMENT; // not a component of this descriptor
    }
    AAX_Result AddName(const char* name) override
    {
        if (name == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        names_.emplace_back(name);
        return AAX_SUCCESS;
    }
    AAX_Result AddCategory(std::uint32_t categoryFlags) override
    {
        categories_.push_back(categoryFlags);
        return AAX_SUCCESS;
    }
    AAX_Result AddProcPtr(void* fn, AAX_CProcPtrID procId) override
    {
        if (takeFailure(state_.plan.addProcPtr, state_.addProcPtrCalls))
            return state_.plan.failureCode;
        // A null function is accepted and recorded as such, so that the report can show it.
        procedures_.push_back({procId, fn});
        return AAX_SUCCESS;
    }
    AAX_IHostPropertyMap* NewPropertyMap() override
    {
        if (takeFailure(state_.plan.effectPropertyMap, state_.effectMapCalls))
            return nullptr;
        return state_.newMap();
    }
    AAX_Result AddResourceInfo(std::int32_t resourceType, const char* info) override
    {
        if (info == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        resources_.push_back({resourceType, info});
        return AAX_SUCCESS;
    }
    AAX_Result AddMeterDescription(AAX_CTypeID meterId, const char* name, AAX_IHostPropertyMap* properties) override
    {
        if (name == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // The same rule as in AddProcessProc: null stands for no properties, anything else must be
        // one of the host's maps.
        if (properties != nullptr && state_.findMap(properties) == nullptr)
            return AAX_ERROR_INVALID_ARGUMENT;
        meters_.push_back({meterId, name, properties});
        return AAX_SUCCESS;
    }

    // The ID is a parameter because one descriptor can be added under two IDs; it then gives two
    // records that differ only in effectId.
    EffectRecord snapshot(const std::string& effectId) const
    {
        EffectRecord r;
        r.effectId = effectId;
        r.names = names_;
        r.categories = categories_;
        for (const ComponentDescriptor* c : components_)
            r.components.push_back(c->snapshot());
        r.procedures = procedures_;
        r.resources = resources_;
        for (const Meter& m : meters_) {
            MeterRecord meter;
            meter.id = m.id;
            meter.name = m.name;
            meter.hasProperties = m.map != nullptr;
            if (PropertyMap* map = state_.findMap(m.map))
                meter.properties = map->properties;
            r.meters.push_back(std::move(meter));
        }
        return r;
    }

private:
    struct Meter {
        AAX_CTypeID id;
        std::string name;
        AAX_IHostPropertyMap* map;
    };
    RecordingHost::State& state_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> categories_;
    std::vector<ComponentDescriptor*> components_;
    std::vector<ProcedureRecord> procedures_;
    std::vector<ResourceRecord> resources_;
    std::vector<Meter> meters_;
};

namespace {

// Has no calls of its own beyond those of the base interface. What counts is its address: the
// library gets it from the collection and hands it back from registration, where isRegistration
// recognises it.
class Registration final : public Counted<AAX_IACFUnknown> {
public:
    AAX_Result QueryInterface(const AAX_IID& iid, void** out) override
    {
        return answer(iid, out, {IID_AAX_IACFUnknown, IID_AAX_IACFPluginRegistration});
    }
};

class Collection final : public Counted<AAX_IHostCollection> {
public:
    Collection(RecordingHost::State& state, Registration& registration) : state_(state), registration_(registration) {}

    AAX_Result QueryInterface(const AAX_IID& iid, void** out) override
    {
        // With the offer switched off, or out null, control falls through to answer, which does
        // not list this ID. It then reports no interface or a null object, as for an unknown
        // request.
        if (iid == IID_AAX_IACFPluginRegistration && state_.plan.offerRegistration && out != nullptr) {
            registration_.AddRef();
            *out = static_cast<AAX_IACFUnknown*>(&registration_);
            return AAX_SUCCESS;
        }
        return answer(iid, out, {IID_AAX_IACFUnknown, IID_AAX_IHostCollection});
    }
    AAX_IHostEffectDescriptor* NewDescriptor() override
    {
        // Thrown before the call is counted, so newDescriptorCalls and descriptorsMade stay as
        // they were.
        if (state_.plan.throwFromNewDescriptor)
            throw std::runtime_error("host fault injected into NewDescriptor");
        if (takeFailure(state_.plan.newDescriptor, state_.newDescriptorCalls))
            return nullptr;
        state_.descriptors.push_back(std::make_unique<EffectDescriptor>(state_));
        ++state_.descriptorsMade;
        return state_.descriptors.back().get();
    }
    AAX_Result AddEffect(const char* effectId, AAX_IHostEffectDescriptor* descriptor) override
    {
        if (takeFailure(state_.plan.addEffect, state_.addEffectCalls))
            return state_.plan.failureCode;
        if (effectId == nullptr || descriptor == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // The search proves the pointer is the host's and gives it back as an EffectDescriptor,
        // which has the snapshot method that the interface lacks.
        EffectDescriptor* ours = nullptr;
        for (const auto& d : state_.descriptors)
            if (d.get() == descriptor)
                ours = d.get();
        if (ours == nullptr)
            return AAX_ERROR_INVALID_ARGUMENT; // not a descriptor of this collection
        // Compares the text of the IDs, not their addresses. On a duplicate the first entry stays
        // and nothing is added.
        for (const auto& [id, d] : state_.added)
            if (id == effectId)
                return AAX_ERROR_DUPLICATE_EFFECT_ID;
        state_.added.emplace_back(effectId, ours);
        return AAX_SUCCESS;
    }
    AAX_Result SetManufacturerName(const char* name) override
    {
        if (name == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        // A later call replaces the earlier name, and the version below works the same way;
        // package names pile up instead.
        state_.manufacturer = name;
        return AAX_SUCCESS;
    }
    AAX_Result AddPackageName(const char* name) override
    {
        if (name == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        state_.packageNames.emplace_back(name);
        return AAX_SUCCESS;
    }
    AAX_Result SetPackageVersion(std::uint32_t version) override
    {
        state_.packageVersion = version;
        return AAX_SUCCESS;
    }

private:
    RecordingHost::State& state_;
    Registration& registration_;
};

class Services final : public Counted<AAX_IHostServices> {
public:
    explicit Services(RecordingHost::State& state) : state_(state) {}
    AAX_Result QueryInterface(const AAX_IID& iid, void** out) override
    {
        return answer(iid, out, {IID_AAX_IACFUnknown, IID_AAX_IHostServices});
    }
    AAX_Result HandleAssertFailure(const char* file, std::int32_t line, const char* note) override
    {
        // Null strings become empty ones, so a report with missing parts is still recorded.
        state_.asserts.push_back({file != nullptr ? file : "", line, note != nullptr ? note : ""});
        return AAX_SUCCESS;
    }
    AAX_Result Trace(std::int32_t priority, const char* message) override
    {
        state_.traces.push_back({priority, message != nullptr ? message : ""});
        return AAX_SUCCESS;
    }

private:
    RecordingHost::State& state_;
};

// The entry object the library receives first. It leads to the collection and the services, each
// of which the plan can withhold.
class HostObject final : public Counted<AAX_IACFUnknown> {
public:
    HostObject(RecordingHost::State& state, Collection& collection, Services& services)
        : state_(state), collection_(collection), services_(services)
    {
    }
    AAX_Result QueryInterface(const AAX_IID& iid, void** out) override
    {
        // Tested here and not left to answer, because the two branches below write to *out
        // themselves.
        if (out == nullptr)
            return AAX_ERROR_NULL_OBJECT;
        if (iid == IID_AAX_IHostCollection && state_.plan.offerCollection) {
            collection_.AddRef();
            *out = static_cast<AAX_IHostCollection*>(&collection_);
            return AAX_SUCCESS;
        }
        if (iid == IID_AAX_IHostServices && state_.plan.offerServices) {
            services_.AddRef();
            *out = static_cast<AAX_IHostServices*>(&services_);
            return AAX_SUCCESS;
        }
        return answer(iid, out, {IID_AAX_IACFUnknown});
    }

private:
    RecordingHost::State& state_;
    Collection& collection_;
    Services& services_;
};

} // namespace

// Members are built in the order declared and refer to those above them: the collection needs the
// registration, and the host object needs the collection and the services. Keep this order when
// adding one.
struct RecordingHost::Objects {
    explicit Objects(State& state) : collection(state, registration), services(state), object(state, collection, services) {}
    Registration registration;
    Collection collection;
    Services services;
    HostObject object;
};

// State must exist before Objects, which keeps references to it. The header declares state_ first,
// so it is built first and destroyed last.
RecordingHost::RecordingHost(FailurePlan plan)
    : state_(std::make_unique<State>(std::move(plan))), objects_(std::make_unique<Objects>(*state_))
{
}

// Defined here because the header only declares State and Objects, and unique_ptr needs the
// complete types to delete them.
RecordingHost::~RecordingHost() = default;

// Adds no reference, so the caller must not Release it on its own account.
AAX_IACFUnknown* RecordingHost::hostObject() { return &objects_->object; }

int RecordingHost::referencesHeld() const
{
    return objects_->registration.held() + objects_->collection.held() + objects_->services.held() +
           objects_->object.held();
}

bool RecordingHost::isRegistration(const AAX_IACFUnknown* object) const
{
    // Compares addresses without calling the object, so it can be asked about whatever pointer the
    // library returned.
    return object != nullptr && object == static_cast<const AAX_IACFUnknown*>(&objects_->registration);
}

RegistrationRecord RecordingHost::record() const
{
    RegistrationRecord r;
    r.hostReferencesHeld = referencesHeld();
    r.descriptorsMade = state_->descriptorsMade;
    r.manufacturer = state_->manufacturer;
    r.packageNames = state_->packageNames;
    r.packageVersion = state_->packageVersion;
    // Snapshots are taken in AddEffect order. Procedure pointers in them are only copied, so they
    // stop being valid once the library is unloaded.
    for (const auto& [id, descriptor] : state_->added)
        r.effects.push_back(descriptor->snapshot(id));
    r.failedAssertions = state_->asserts;
    r.traces = state_->traces;
    return r;
}

RegistrationRecord RegisterWith(RecordingHost& host, ACFRegisterPluginProc registerPlugin)
{
    AAX_IACFUnknown* registration = nullptr;
    const AAX_Result result = registerPlugin(host.hostObject(), &registration);
    // Decided before the Release below, after which a foreign object might no longer exist.
    const bool handedBack = host.isRegistration(registration);
    // Runs even when registration failed, since an interface handed back carries a reference for
    // the host to give up. It must precede record(): a library that queried the registration once
    // and hands it over then shows 0 references held, not 1.
    if (registration != nullptr)
        registration->Release();
    RegistrationRecord r = host.record();
    // Only this result is filled in; those of the other entry points stay empty for the caller to
    // set.
    r.results.registerPlugin = result;
    r.registrationHandedBack = handedBack;
    return r;
}

} // namespace host
