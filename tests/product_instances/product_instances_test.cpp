// Both effects of the shipped Halvo2.aaxplugin end to end, through its
// exported entry points, with the stand-in engine Halvo2.vst3 installed in
// the common VST3 folder (the Wine prefix's on Windows, the build's fixed
// folder natively): sound, gain, factory references, one module load,
// latency published to a later registration, concurrent creation, and the
// module missing; and an ordinary single-component plug-in installed in the
// engine's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/aax/AAX_EntryPoints.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/support/support.h"
#include "tools/host/instance_host.h"
#include "tools/host/plugin_library.h"
#include "tools/host/recording_host.h"

namespace {

namespace fs = std::filesystem;

constexpr char kInstrumentId[] = "com.tolm.halvo2.AAX";
constexpr char kFxId[] = "com.tolm.halvo2FX.AAX";

using halvo::test::kErrorLinePrefix;
using halvo::test::kSeparator;
using halvo::test::loadedModuleSymbol;
using halvo::test::StderrCapture;
using halvo::test::systemCommonFilesFolder;
using halvo::test::systemPath;

fs::path fsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The VST3 folder under the common program files folder, as the product
// finds it.
std::string commonVst3Folder()
{
    const std::string folder = systemCommonFilesFolder();
    return folder.empty() ? folder : folder + kSeparator + "VST3";
}

// Halvo2.vst3 in the common VST3 folder for one test: a copy of the built
// module file builtModule (build-tree path), or nothing when it is null.
// Whatever stood there is moved aside and put back afterwards.
class EngineInstallation {
public:
    explicit EngineInstallation(const char* builtModule)
    {
        folder_ = commonVst3Folder();
        if (folder_.empty()) {
            ADD_FAILURE() << "the common program files folder cannot be queried";
            return;
        }
        std::error_code ec;
        fs::create_directories(fsPath(folder_), ec);
        target_ = fsPath(folder_) / "Halvo2.vst3";
        aside_ = fsPath(folder_) / "Halvo2.vst3.moved-aside-by-test";
        fs::remove_all(aside_, ec);
        if (fs::exists(fs::symlink_status(target_))) {
            fs::rename(target_, aside_);
            movedAside_ = true;
        }
        if (builtModule != nullptr)
            fs::copy_file(fsPath(systemPath(builtModule)), target_, fs::copy_options::overwrite_existing);
    }
    ~EngineInstallation()
    {
        std::error_code ec;
        fs::remove_all(target_, ec);
        if (movedAside_)
            fs::rename(aside_, target_, ec);
    }
    // The installed module's path as the product builds it.
    std::string modulePath() const
    {
#if defined(_WIN32)
        return folder_ + "\\Halvo2.vst3";
#else
        return folder_ + "/Halvo2.vst3";
#endif
    }

private:
    std::string folder_;
    fs::path target_, aside_;
    bool movedAside_ = false;
};

// The product loaded and started the way a host does, with its effects
// registered against the recording host.
class Product {
public:
    Product()
    {
        std::string error;
        library_ = host::PluginLibrary::open(systemPath(HALVO_PRODUCT), error);
        if (!library_) {
            ADD_FAILURE() << error;
            return;
        }
        startup_ = library_->function<ACFStartupProc>("ACFStartup");
        shutdown_ = library_->function<ACFShutdownProc>("ACFShutdown");
        register_ = library_->function<ACFRegisterPluginProc>("ACFRegisterPlugin");
        factory_ = library_->function<Steinberg::GetFactoryProc>("GetPluginFactory");
        if (startup_ == nullptr || shutdown_ == nullptr || register_ == nullptr || factory_ == nullptr) {
            ADD_FAILURE() << "the product lacks an entry point";
            library_.reset();
            return;
        }
        EXPECT_EQ(AAX_SUCCESS, startup_(host_.hostObject()));
        record_ = registerAgain();
    }
    ~Product()
    {
        if (library_) {
            EXPECT_EQ(AAX_SUCCESS, shutdown_(host_.hostObject()));
        }
    }
    bool loaded() const { return library_ != nullptr; }

    // A fresh registration in the same process.
    host::RegistrationRecord registerAgain()
    {
        host::RecordingHost host;
        return host::RegisterWith(host, register_);
    }
    const host::EffectRecord& effect(const std::string& id) const
    {
        for (const host::EffectRecord& e : record_.effects)
            if (e.effectId == id)
                return e;
        ADD_FAILURE() << "no effect " << id;
        static const host::EffectRecord none;
        return none;
    }
    // The product's own GetPluginFactory (one reference for the caller).
    Steinberg::IPluginClassFactory* pluginFactory() const { return factory_(); }

private:
    std::unique_ptr<host::PluginLibrary> library_;
    host::RecordingHost host_;
    ACFStartupProc startup_ = nullptr;
    ACFShutdownProc shutdown_ = nullptr;
    ACFRegisterPluginProc register_ = nullptr;
    Steinberg::GetFactoryProc factory_ = nullptr;
    host::RegistrationRecord record_;
};

std::uint32_t referencesOf(Steinberg::FUnknown* object)
{
    object->addReference();
    return object->releaseReference();
}

// How many InitDll calls of the loaded engine are open, read through its
// own exports (ExitDll until it refuses, then as many InitDll again).
int openEngineInitialisations(const std::string& modulePath)
{
    auto initDll = reinterpret_cast<Steinberg::InitDllProc>(loadedModuleSymbol(modulePath, "InitDll"));
    auto exitDll = reinterpret_cast<Steinberg::ExitDllProc>(loadedModuleSymbol(modulePath, "ExitDll"));
    if (initDll == nullptr || exitDll == nullptr)
        return -1;
    int open = 0;
    while (open < 1000 && exitDll())
        ++open;
    for (int i = 0; i < open; ++i)
        initDll();
    return open;
}

host::RunSettings settingsWith(bool midi, bool audio)
{
    host::RunSettings s;
    s.midi = midi;
    s.audio = audio;
    return s;
}

class ProductInstances : public ::testing::Test {
protected:
    EngineInstallation engine_{HALVO_ENGINE};
    Product product_;
};

TEST_F(ProductInstances, InstrumentIsSilentWithoutMidiAndSoundsWithANoteOnBothChannels)
{
    ASSERT_TRUE(product_.loaded());
    const host::InstanceReport quiet = host::RunInstance(product_.effect(kInstrumentId), settingsWith(false, true));
    ASSERT_TRUE(quiet.instanceMade) << quiet.problem;
    EXPECT_EQ(AAX_SUCCESS, quiet.start.value_or(-1));
    ASSERT_EQ(2u, quiet.outputs.size());
    for (const host::ChannelLevels& c : quiet.outputs)
        EXPECT_EQ(0.0, c.peak);

    const host::InstanceReport played = host::RunInstance(product_.effect(kInstrumentId), settingsWith(true, false));
    ASSERT_TRUE(played.instanceMade) << played.problem;
    ASSERT_EQ(2u, played.outputs.size());
    for (const host::ChannelLevels& c : played.outputs) {
        EXPECT_GT(c.peak, 0.1);
        EXPECT_GT(c.rms, 0.01);
    }
    EXPECT_EQ(played.outputs[0].peak, played.outputs[1].peak);
    // The engine passes the note on and off back out through the MIDI output.
    ASSERT_EQ(1u, played.midiOut.size());
    ASSERT_EQ(2u, played.midiOut[0].packets.size());
    EXPECT_EQ((std::vector<std::uint8_t>{0x90, 60, 100}), played.midiOut[0].packets[0].bytes);
    EXPECT_EQ(0x80, played.midiOut[0].packets[1].bytes.at(0));
    EXPECT_EQ(AAX_SUCCESS, played.stop.value_or(-1));
}

TEST_F(ProductInstances, EffectAppliesItsGainToBothChannels)
{
    ASSERT_TRUE(product_.loaded());
    std::string problem;
    const host::RunSettings settings = settingsWith(true, true);
    std::unique_ptr<host::HostedInstance> fx = host::HostedInstance::create(product_.effect(kFxId), settings, problem);
    ASSERT_TRUE(fx) << problem;
    ASSERT_EQ(AAX_SUCCESS, fx->start());
    for (int block = 0; block < 4; ++block)
        fx->runBlock(block);
    ASSERT_EQ(2u, fx->inputCount());
    ASSERT_EQ(2u, fx->outputCount());
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_GT(fx->inputLevels()[k].peak, 0.4);
        EXPECT_NEAR(0.5 * fx->inputLevels()[k].peak, fx->outputLevels()[k].peak, 1e-6) << "channel " << k;
        EXPECT_NEAR(0.5 * fx->inputLevels()[k].rms, fx->outputLevels()[k].rms, 1e-6) << "channel " << k;
        for (std::size_t s = 0; s < fx->output(k).size(); ++s)
            ASSERT_EQ(0.5f * fx->input(k)[s], fx->output(k)[s]) << "channel " << k << " sample " << s;
    }
    EXPECT_EQ(AAX_SUCCESS, fx->stop());
}

TEST_F(ProductInstances, OneModuleLoadForManyInstancesAndReferencesGivenBack)
{
    ASSERT_TRUE(product_.loaded());
    Steinberg::IPluginClassFactory* factory = product_.pluginFactory(); // loads the module
    ASSERT_NE(nullptr, factory);
    const std::uint32_t before = referencesOf(factory);
    {
        constexpr int kEach = 6;
        std::vector<std::unique_ptr<host::HostedInstance>> instances;
        for (int i = 0; i < kEach; ++i)
            for (const char* id : {kInstrumentId, kFxId}) {
                std::string problem;
                instances.push_back(host::HostedInstance::create(product_.effect(id), host::RunSettings{}, problem));
                ASSERT_TRUE(instances.back()) << problem;
                ASSERT_EQ(AAX_SUCCESS, instances.back()->start());
                instances.back()->runBlock(0);
            }
        EXPECT_EQ(before + 2 * kEach, referencesOf(factory)) << "each instance keeps one reference";
        Steinberg::IPluginClassFactory* again = product_.pluginFactory();
        EXPECT_EQ(factory, again);
        again->releaseReference();
        EXPECT_EQ(1, openEngineInitialisations(engine_.modulePath())) << "the module was loaded once";
    }
    EXPECT_EQ(before, referencesOf(factory)) << "destroyed instances gave their references back";
    factory->releaseReference();
}

TEST_F(ProductInstances, LatencyFromTheNotificationIsPublishedToALaterRegistration)
{
    ASSERT_TRUE(product_.loaded());
    auto latencyProperty = [](const host::RegistrationRecord& record, const std::string& id) {
        for (const host::EffectRecord& e : record.effects)
            if (e.effectId == id && !e.components.empty() && !e.components[0].processProcs.empty())
                for (const host::PropertyRecord& p : e.components[0].processProcs[0].properties)
                    if (p.id == AAX_eProperty_LatencyContribution)
                        return static_cast<std::int64_t>(p.value);
        return std::int64_t{-1};
    };
    EXPECT_EQ(0, latencyProperty(product_.registerAgain(), kFxId));

    // The engine's effect reports 64 samples; the host stores what the
    // instance sets and answers it back on the notification.
    const host::InstanceReport fx = host::RunInstance(product_.effect(kFxId), host::RunSettings{});
    ASSERT_TRUE(fx.instanceMade) << fx.problem;
    EXPECT_EQ(64, fx.latency.value_or(-1));
    EXPECT_EQ(AAX_SUCCESS, fx.latencyNotification.value_or(-1));

    const host::RegistrationRecord later = product_.registerAgain();
    EXPECT_EQ(64, latencyProperty(later, kFxId));
    EXPECT_EQ(0, latencyProperty(later, kInstrumentId)) << "only the notified effect's entry changed";
}

TEST_F(ProductInstances, ConcurrentCreationFromManyThreadsLoadsOnce)
{
    ASSERT_TRUE(product_.loaded());
    constexpr int kThreads = 16;
    std::vector<std::unique_ptr<host::HostedInstance>> instances(kThreads);
    std::vector<std::string> problems(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    const host::EffectRecord& instrument = product_.effect(kInstrumentId);
    const host::EffectRecord& fx = product_.effect(kFxId);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            const std::size_t k = static_cast<std::size_t>(i);
            instances[k] = host::HostedInstance::create(i % 2 == 0 ? instrument : fx, host::RunSettings{}, problems[k]);
        });
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(instances[static_cast<std::size_t>(i)]) << "thread " << i << ": " << problems[static_cast<std::size_t>(i)];
    EXPECT_EQ(1, openEngineInitialisations(engine_.modulePath()));

    Steinberg::IPluginClassFactory* factory = product_.pluginFactory();
    ASSERT_NE(nullptr, factory);
    const std::uint32_t withInstances = referencesOf(factory);
    instances.clear();
    EXPECT_EQ(withInstances - kThreads, referencesOf(factory));
    factory->releaseReference();
}

// The journal of the single-component test module loaded from modulePath
// (its export HalvoTestModuleJournal, see
// tests/modules/single_component_module.c), one step a line: fresh() gives
// the lines added since this object was made.
class ModuleJournal {
public:
    explicit ModuleJournal(std::string modulePath) : modulePath_(std::move(modulePath)) { seen_ = all().size(); }
    std::string fresh() const
    {
        const std::string text = all();
        return text.substr(std::min(seen_, text.size()));
    }

private:
    // Empty while the module is not loaded.
    std::string all() const
    {
        using JournalFn = std::size_t(PLUGIN_API*)(char*, std::size_t);
        const auto read = reinterpret_cast<JournalFn>(loadedModuleSymbol(modulePath_, "HalvoTestModuleJournal"));
        if (read == nullptr)
            return {};
        std::string text(read(nullptr, 0), '\0');
        text.resize(std::min(text.size(), read(text.data(), text.size())));
        return text;
    }
    std::string modulePath_;
    std::size_t seen_ = 0;
};

// How many lines of journal are exactly line.
int linesEqual(const std::string& journal, const std::string& line)
{
    int count = 0;
    std::size_t at = 0;
    while (at < journal.size()) {
        std::size_t end = journal.find('\n', at);
        if (end == std::string::npos)
            end = journal.size();
        if (journal.compare(at, end - at, line) == 0)
            ++count;
        at = end + 1;
    }
    return count;
}

// The number on the journal's line "<what> N"; -1 when there is none.
long numberAfter(const std::string& journal, const std::string& what)
{
    const std::string prefix = what + " ";
    for (std::size_t at = 0; at < journal.size();) {
        std::size_t end = journal.find('\n', at);
        if (end == std::string::npos)
            end = journal.size();
        if (journal.compare(at, prefix.size(), prefix) == 0)
            return std::strtol(journal.c_str() + at + prefix.size(), nullptr, 10);
        at = end + 1;
    }
    return -1;
}

// Halvo2.vst3 as an ordinary single-component plug-in built with a plug-in
// framework: its factory lists only the FX processor class; the one object
// it makes is component, audio processor, edit controller and connection
// point; the controller class that object names is refused by the factory;
// and it uses the parameter change lists of every process() call. The FX
// effect runs through the product's entry points.
class SingleComponentPlugIn : public ::testing::Test {
protected:
    // One FX instance, made, started, run for blocks callbacks, stopped
    // and destroyed. journal_ then holds the module's lines of the run, and
    // journalWhileRunning_ those up to the stop, while the instance still
    // used the object; firstDifference_ names the first sample whose output
    // differs from its input (empty when none).
    void runFx(int blocks)
    {
        ASSERT_TRUE(product_.loaded());
        const ModuleJournal journal(module_.modulePath());
        std::string problem;
        std::unique_ptr<host::HostedInstance> fx =
            host::HostedInstance::create(product_.effect(kFxId), settingsWith(true, true), problem);
        ASSERT_TRUE(fx) << problem << "\nmodule journal:\n" << journal.fresh();
        ASSERT_EQ(AAX_SUCCESS, fx->start()) << journal.fresh();
        ASSERT_EQ(2u, fx->inputCount());
        ASSERT_EQ(2u, fx->outputCount());
        for (int block = 0; block < blocks; ++block) {
            fx->runBlock(block);
            for (std::size_t k = 0; k < 2; ++k) {
                quietestInputPeak_ = std::min(quietestInputPeak_, fx->inputLevels()[k].peak);
                const std::vector<float>& in = fx->input(k);
                const std::vector<float>& out = fx->output(k);
                for (std::size_t s = 0; s < std::max(in.size(), out.size()) && firstDifference_.empty(); ++s)
                    if (s >= in.size() || s >= out.size() || in[s] != out[s])
                        firstDifference_ = "block " + std::to_string(block) + " channel " + std::to_string(k) +
                                           " sample " + std::to_string(s);
            }
        }
        journalWhileRunning_ = journal.fresh();
        EXPECT_EQ(AAX_SUCCESS, fx->stop());
        fx.reset();
        journal_ = journal.fresh();
    }

    EngineInstallation module_{HALVO_SINGLE_COMPONENT_MODULE};
    Product product_;
    std::string journal_;
    std::string journalWhileRunning_;
    std::string firstDifference_;
    double quietestInputPeak_ = 1.0;
};

constexpr int kBlocks = 4;

TEST_F(SingleComponentPlugIn, FxInstancePassesBothChannelsThroughUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(runFx(kBlocks));
    EXPECT_GT(quietestInputPeak_, 0.4) << "a silent input would prove nothing";
    EXPECT_EQ("", firstDifference_) << "output differs from input at " << firstDifference_;
}

TEST_F(SingleComponentPlugIn, TheOneObjectIsInitialisedAndTerminatedOnceNotConnectedToItselfAndFreed)
{
    ASSERT_NO_FATAL_FAILURE(runFx(kBlocks));
    SCOPED_TRACE("module journal:\n" + journal_);
    // A second object made of the processor class would be a second plug-in
    // instance, not the controller of the first.
    EXPECT_EQ(1, linesEqual(journal_, "created"));
    EXPECT_EQ(1, linesEqual(journal_, "initialize"));
    EXPECT_EQ(1, linesEqual(journal_, "terminate"));
    EXPECT_EQ(0, linesEqual(journal_, "connect to itself"));
    EXPECT_EQ(0, linesEqual(journal_, "disconnect from itself"));
    // References: none given back too early, none kept at the end.
    EXPECT_EQ(0, linesEqual(journalWhileRunning_, "destroyed"));
    EXPECT_EQ(0, linesEqual(journal_, "destroyed while initialised"));
    EXPECT_EQ(0, linesEqual(journal_, "addRef after destruction"));
    EXPECT_EQ(0, linesEqual(journal_, "release after destruction"));
    EXPECT_EQ(1, linesEqual(journal_, "destroyed"));
}

TEST_F(SingleComponentPlugIn, EveryProcessGetsBothParameterChangeListsAndItsOutputChangeIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(runFx(kBlocks));
    SCOPED_TRACE("module journal:\n" + journal_);
    for (const char* fault : {"process without input parameter changes", "process without output parameter changes",
                              "input parameter changes without a listed queue",
                              "output parameter changes gave no queue", "output queue refused the point"})
        EXPECT_EQ(0, linesEqual(journal_, fault)) << fault;
    // Counted by the module over the processing run, one change per call.
    const long calls = numberAfter(journal_, "process calls");
    EXPECT_GE(calls, kBlocks);
    EXPECT_EQ(calls, numberAfter(journal_, "output changes written"));
}

class ProductWithoutEngine : public ::testing::Test {
protected:
    EngineInstallation engine_{nullptr};
    Product product_;
};

TEST_F(ProductWithoutEngine, NoInstanceAndTheErrorLineOnStderr)
{
    ASSERT_TRUE(product_.loaded());
    for (const char* id : {kInstrumentId, kFxId}) {
        StderrCapture capture;
        std::string problem;
        std::unique_ptr<host::HostedInstance> instance =
            host::HostedInstance::create(product_.effect(id), host::RunSettings{}, problem);
        const std::string written = capture.text();
        EXPECT_FALSE(instance) << id;
        EXPECT_EQ(0u, written.find(kErrorLinePrefix)) << id << ": " << written;
        EXPECT_NE(std::string::npos, written.find(engine_.modulePath())) << written;
    }
}

} // namespace
