// No exception leaves an exported entry point: every fault that the seam can
// raise on the way to the module (the module hosting throwing, with or
// without a message, memory running out in the module hosting or in the
// path's conversion, the folder query failing) is tried on every entry point
// through which a host reaches the shell. Each ends with its documented
// result and error line, and the next call after the fault is lifted works.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/hardening/seam_library.h"

namespace {

using namespace halvo::test;
using hardening::SeamLibrary;

struct Fault {
    const char* name;
    void (*arm)(HalvoSeamSettings&);
    const char* text; // the error text in the error line
};

const Fault kFaults[] = {
    {"ModuleHostingThrows",
     [](HalvoSeamSettings& s) {
         s.open = kSeamOpenThrowsRuntimeError;
         s.throwingOpens = 1;
         std::strcpy(s.message, "the disk went away");
     },
     "the disk went away"},
    {"ModuleHostingThrowsAnEmptyMessage",
     [](HalvoSeamSettings& s) {
         s.open = kSeamOpenThrowsEmptyMessage;
         s.throwingOpens = 1;
     },
     kNoExceptionMessage},
    {"ModuleHostingThrowsNoException",
     [](HalvoSeamSettings& s) {
         s.open = kSeamOpenThrowsNonException;
         s.throwingOpens = 1;
     },
     kNoExceptionMessage},
    {"ModuleHostingRunsOutOfMemory",
     [](HalvoSeamSettings& s) {
         s.open = kSeamOpenThrowsBadAlloc;
         s.throwingOpens = 1;
     },
     "std::bad_alloc"},
    {"PathConversionRunsOutOfMemory", [](HalvoSeamSettings& s) { s.failingConversions = 1; }, "std::bad_alloc"},
    {"FolderQueryFails", [](HalvoSeamSettings& s) { s.folder = kSeamFolderFails; }, kFolderQueryFailed},
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// Lifts every fault: the folder query gives the test's folder again and the
// conversion and module hosting are the real ones.
void liftFaults(HalvoSeamSettings& s)
{
    s.folder = kSeamFolderText;
    s.open = kSeamOpenReal;
    s.throwingOpens = 0;
    s.failingConversions = 0;
}

// The entry points of the library that reach the shell: GetPluginFactory
// itself, ACFRegisterPlugin (GetPluginDescription) and the procedure-0
// creators that registration hands out (GetPluginDescription and
// GetPluginFactory), one per effect.
enum class Entry { GetPluginFactory, ACFRegisterPlugin, CreateInstrument, CreateFx };

const char* nameOf(Entry entry)
{
    switch (entry) {
    case Entry::GetPluginFactory: return "GetPluginFactory";
    case Entry::ACFRegisterPlugin: return "ACFRegisterPlugin";
    case Entry::CreateInstrument: return "CreateInstrument";
    case Entry::CreateFx: return "CreateFx";
    }
    return "?";
}

void PrintTo(Entry entry, std::ostream* out) { *out << nameOf(entry); }

using Case = std::tuple<Fault, Entry>;

class EntryPointFaults : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(seam_.loaded());
        hardening::InstallJournalEngine(folder_);
        ASSERT_EQ(seam_.startup(host_.hostObject()), AAX_SUCCESS);
    }
    // ACFShutdown, then the library is freed (its detach runs).
    void shutDownAndUnload()
    {
        EXPECT_EQ(seam_.shutdown(host_.hostObject()), AAX_SUCCESS);
        EXPECT_EQ(host_.referencesHeld(), 0) << "the library keeps references on host objects";
        seam_.unload();
    }

    void arm(const Fault& fault)
    {
        fault.arm(seam_.settings());
        seam_.apply();
    }
    void lift()
    {
        liftFaults(seam_.settings());
        seam_.apply();
    }

    TempDir temp_;
    std::string folder_ = temp_.path() + kSeparator + "Common Files";
    Trace trace_{temp_.path() + kSeparator + "trace.txt"};
    host::RecordingHost host_;
    SeamLibrary seam_{folder_};
};

TEST_P(EntryPointFaults, EndWithTheirResultAndErrorLineAndTheNextCallWorks)
{
    const auto& [fault, entry] = GetParam();
    arm(fault);

    switch (entry) {
    case Entry::GetPluginFactory: {
        EXPECT_EQ(seam_.getPluginFactory(), nullptr);
        EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(fault.text)));

        lift();
        Steinberg::IPluginClassFactory* factory = seam_.getPluginFactory();
        ASSERT_NE(factory, nullptr) << visible(trace_.text());
        EXPECT_EQ(trace_.fresh(), hardening::kEngineLoadJournal);
        factory->releaseReference();
        break;
    }
    case Entry::CreateInstrument:
    case Entry::CreateFx: {
        const host::RegistrationRecord record = seam_.registerWith(host_);
        ASSERT_EQ(record.results.registerPlugin, AAX_SUCCESS);
        ASSERT_EQ(record.effects.size(), 2u);
        const auto create = hardening::CreatorOf(record.effects[entry == Entry::CreateInstrument ? 0 : 1]);
        ASSERT_NE(create, nullptr);

        EXPECT_EQ(create(), nullptr) << "no instance without a factory";
        EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(fault.text)));
        EXPECT_EQ(seam_.canUnloadNow(), AAX_SUCCESS) << "the failed creation left an object behind";

        lift();
        AAX_IEffectParameters* instance = create();
        ASSERT_NE(instance, nullptr) << visible(trace_.text());
        EXPECT_EQ(trace_.fresh(), hardening::kEngineLoadJournal);
        instance->Release();
        EXPECT_EQ(seam_.canUnloadNow(), AAX_SUCCESS);
        break;
    }
    case Entry::ACFRegisterPlugin: {
        // Registration reads the description only: the armed fault is never
        // reached, and neither is the module.
        const host::RegistrationRecord record = seam_.registerWith(host_);
        EXPECT_EQ(record.results.registerPlugin, AAX_SUCCESS);
        EXPECT_TRUE(record.registrationHandedBack);
        ASSERT_EQ(record.effects.size(), 2u);
        EXPECT_TRUE(record.traces.empty());
        EXPECT_TRUE(record.failedAssertions.empty());
        EXPECT_EQ(trace_.fresh(), "");
        const HalvoSeamCounts seen = seam_.counts();
        EXPECT_EQ(seen.folderQueries, 0);
        EXPECT_EQ(seen.conversions, 0);
        EXPECT_EQ(seen.opens, 0);
        break;
    }
    }
    shutDownAndUnload();
    EXPECT_EQ(trace_.fresh(), entry == Entry::ACFRegisterPlugin ? "" : hardening::kEngineUnloadJournal);
}

INSTANTIATE_TEST_SUITE_P(, EntryPointFaults,
                         ::testing::Combine(::testing::ValuesIn(kFaults),
                                            ::testing::Values(Entry::GetPluginFactory, Entry::ACFRegisterPlugin,
                                                              Entry::CreateInstrument, Entry::CreateFx)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + nameOf(std::get<1>(test.param));
                         });

} // namespace
